// A real tosser of Unix boards beside vuno: packets of known messages are tossed into a
// JAM and a *.MSG echo area, vuno counts them and posts its ranking into the *.MSG
// area, and the tosser's scan exports exactly that message and marks it sent. Skipped
// where the tosser (Debian's crashmail package, with crashwrite) is not installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>

#include "testing/msg_builder.h"
#include "tests/e2e/e2e_board.h"

namespace vuno::e2e {
namespace {

// One message of a packet (FTS-0001 packed message) as the exporter wrote it.
struct PacketMessage {
  // The order follows the words of the packed message from offset 2 on, because ReadPacket fills
  // the struct by position.
  uint16_t orig_node, dest_node, orig_net, dest_net, attribute;
  std::string date, to, from, subject, text;
};

// The messages of a type 2 packet; empty when it is not one.
std::optional<std::vector<PacketMessage>> ReadPacket(const std::string& bytes) {
  // Messages start right after the fixed packet header. The shortest packet accepted is 60 bytes,
  // the header and a closing zero word, and gives an empty vector rather than nullopt.
  constexpr size_t kPacketHeader = 58;
  if (bytes.size() < kPacketHeader + 2) return std::nullopt;
  // Words are stored low byte first: D2 04 reads as 0x04D2, or 1234. The casts to unsigned char
  // keep a byte above 127 from turning negative and filling the high bits. The caller must have
  // checked that at + 1 is inside the packet.
  const auto word = [&](size_t at) { return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                                                  static_cast<unsigned char>(bytes[at + 1]) << 8); };
  std::vector<PacketMessage> messages;
  size_t at = kPacketHeader;
  // Reads a NUL-ended field at the shared position and moves past the NUL. The limit does not
  // count the NUL, and on failure the position stays where it was.
  const auto text = [&](size_t most) -> std::optional<std::string> {
    const size_t nul = bytes.find('\0', at);
    if (nul == std::string::npos || nul - at > most) return std::nullopt;
    std::string field = bytes.substr(at, nul - at);
    at = nul + 1;
    return field;
  };
  while (at + 2 <= bytes.size() && word(at) == 2) {
    // 34 bytes are the fixed part: seven words, of which the one at offset 12 is not kept, and the
    // date of 20 bytes at offset 14.
    if (at + 34 > bytes.size()) return std::nullopt;
    PacketMessage m{word(at + 2), word(at + 4), word(at + 6), word(at + 8), word(at + 10), {}, {}, {}, {}, {}};
    m.date = bytes.substr(at + 14, 20);
    // Drops the NUL and any padding after it. Without a NUL, find gives npos and all 20 bytes
    // stay.
    m.date = m.date.substr(0, m.date.find('\0'));
    at += 34;
    // Each call moves the position on, so these must stay in the order of the packet. The
    // declarators are evaluated from left to right.
    const auto to = text(36), from = text(36), subject = text(72), body = text(bytes.size());
    if (!to || !from || !subject || !body) return std::nullopt;
    m.to = *to;
    m.from = *from;
    m.subject = *subject;
    m.text = *body;
    messages.push_back(m);
  }
  // The loop also stops at the end of the bytes or at a foreign word, so a packet cut short is
  // told apart here from one closed by a zero word. Bytes after that word are not looked at.
  if (at + 2 > bytes.size() || word(at) != 0) return std::nullopt;
  return messages;
}

// Each string becomes one line, and an EXPORT line belongs to the AREA line above it. The paths
// must match the folders the test makes, and the two echo areas the names it gives to crashwrite.
// 2:240/1 is the one link that gets exported mail.
std::string Prefs(const std::string& dir) {
  std::string prefs;
  for (const std::string& line : std::vector<std::string>
       {"SYSOP \"Sysop\"", "LOGFILE \"" + dir + "/crashmail.log\"", "LOGLEVEL 5",
        "DUPEFILE \"" + dir + "/dupes\" 200", "DUPEMODE BAD", "DEFAULTZONE 2", "INBOUND \"" + dir + "/in\"",
        "OUTBOUND \"" + dir + "/out\"", "TEMPDIR \"" + dir + "/tmp\"", "CREATEPKTDIR \"" + dir + "/tmp\"",
        "PACKETDIR \"" + dir + "/out\"", "STATSFILE \"" + dir + "/stats\"", "MSG_HIGHWATER", "JAM_HIGHWATER",
        "AKA 2:240/1234", "DOMAIN \"FidoNet\"", "NODE 2:240/1 \"\" \"\"",
        "NETMAIL \"NETMAIL\" 2:240/1234 MSG \"" + dir + "/msg/netmail\"",
        "AREA \"BAD\" 2:240/1234 MSG \"" + dir + "/msg/bad\"",
        "AREA \"JAMECHO\" 2:240/1234 JAM \"" + dir + "/msg/jamecho\"", "EXPORT 2:240/1",
        "AREA \"MSGECHO\" 2:240/1234 MSG \"" + dir + "/msg/msgecho\"", "EXPORT 2:240/1"}) {
    prefs += line + "\n";
  }
  return prefs;
}

// Runs the tool inside the board's folder with the time zone fixed to UTC, so its stamps do not
// depend on the machine.
testing::RunResult RunTool(const std::string& tool, const Board& board, std::vector<std::string> args) {
  testing::RunRequest request;
  request.program = tool;
  request.args = std::move(args);
  request.working_dir = board.dir.path();
  request.env.emplace_back("TZ", "UTC");
  return testing::RunProgram(request);
}

TEST(Tosser, TossedMessagesAreCountedAndThePostedRankingIsExported) {
  const std::optional<std::string> crashmail = testing::FindOnPath("crashmail");
  const std::optional<std::string> crashwrite = testing::FindOnPath("crashwrite");
  if (!crashmail || !crashwrite) {
    GTEST_SKIP() << "crashmail and crashwrite are not installed (Debian package crashmail)";
  }
  Board board;
  const std::string& dir = board.dir.path();
  for (const char* sub : {"in", "out", "tmp", "pkt", "msg/netmail", "msg/bad", "msg/msgecho"}) board.dir.MakeDir(sub);
  board.Write("crashmail.prefs", Prefs(dir));
  board.Write("text.txt", "Hello there\nA second line\n");
  // Each writer its own address, so the tosser's duplicate check sees distinct MSGIDs.
  const std::vector<std::pair<std::string, std::string>> tossed = {
      {"JAMECHO", "Anna"}, {"JAMECHO", "Bob"},  {"JAMECHO", "Anna"}, {"MSGECHO", "Carl"},
      {"MSGECHO", "Anna"}, {"MSGECHO", "Carl"}, {"MSGECHO", "Dora"}};
  // Each message is tossed before the next one is written, so the areas fill in the order of the
  // table. The index gives the sender's address, from 2:240/10 to 2:240/16.
  for (size_t i = 0; i < tossed.size(); ++i) {
    const auto& [area, from] = tossed[i];
    const testing::RunResult wrote =
        RunTool(*crashwrite, board,
                {"DIR", dir + "/pkt", "FROMNAME", from, "FROMADDR", "2:240/" + std::to_string(10 + i), "TOADDR",
                 "2:240/1234", "TONAME", "All", "SUBJECT", "Message " + std::to_string(i), "AREA", area, "ORIGIN",
                 "A test node", "TEXT", dir + "/text.txt"});
    ASSERT_EQ(wrote.exit_code, 0) << wrote.out << wrote.err;
    const testing::RunResult toss =
        RunTool(*crashmail, board, {"SETTINGS", dir + "/crashmail.prefs", "TOSSDIR", dir + "/pkt", "NOSECURITY"});
    ASSERT_EQ(toss.exit_code, 0) << toss.out << toss.err;
  }
  // A message put aside here would otherwise show only as a wrong count further down.
  ASSERT_TRUE(board.dir.Names("msg/bad").empty()) << "the tosser refused a message";

  board.Write("liste.lst", "msg/jamecho\nmsg/msgecho\n");
  board.Write("vuno.cfg", "EchoArea msg/msgecho\nAddress 2:240/1234\nNoTone\n");
  // Taken before vuno runs, so that the file it posts can be found by difference, whatever number
  // it gets.
  const std::set<std::string> before = board.dir.Names("msg/msgecho");
  const testing::RunResult run = board.Run(ProgramNamed("vuno"));
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  // The run counts 3 and 4, the tossed messages alone; its own posting is not among them.
  EXPECT_NE(run.out.find("msg/jamecho.jhr   ...   3"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("msg/msgecho/   ...   4"), std::string::npos) << run.out;
  // Compares counts by name and not the order of the lines. Anna's 3 are two from the JAM area and
  // one from the *.MSG area, so both formats must add up under one name.
  std::map<std::string, int> ranking;
  const std::string list = board.Read("user.lst");
  const std::regex line(" +([0-9]+) => ([^\n]*)\n");
  for (auto it = std::sregex_iterator(list.begin(), list.end(), line); it != std::sregex_iterator(); ++it) {
    ranking[(*it)[2]] = std::stoi((*it)[1]);
  }
  EXPECT_EQ(ranking, (std::map<std::string, int>{{"Anna", 3}, {"Bob", 1}, {"Carl", 2}, {"Dora", 1}}));

  std::set<std::string> posted = board.dir.Names("msg/msgecho");
  for (const std::string& name : before) posted.erase(name);
  // Exactly one new file is needed: the checks below take the first name as the ranking.
  ASSERT_EQ(posted.size(), 1u);
  const std::string posted_name = "msg/msgecho/" + *posted.begin();
  const std::optional<testing::MsgFields> mine = testing::ReadMsgFile(board.dir.ReadBytes(posted_name));
  ASSERT_TRUE(mine);

  // What the tosses forwarded to the link goes; only the scan's packets are looked at.
  for (const std::string& name : board.dir.Names("out")) std::filesystem::remove(board.dir.Path("out/" + name));
  const testing::RunResult scan = RunTool(*crashmail, board, {"SETTINGS", dir + "/crashmail.prefs", "SCAN"});
  ASSERT_EQ(scan.exit_code, 0) << scan.out << scan.err;
  std::vector<PacketMessage> exported;
  for (const std::string& name : board.dir.Names("out")) {
    if (!name.ends_with(".pkt")) continue;
    const std::optional<std::vector<PacketMessage>> messages = ReadPacket(board.Read("out/" + name));
    // A valid packet without messages passes here and is caught by the count below.
    ASSERT_TRUE(messages) << name;
    exported.insert(exported.end(), messages->begin(), messages->end());
  }
  // The four messages tossed into the area must not go out again, so the ranking is the only one.
  ASSERT_EQ(exported.size(), 1u) << scan.out;
  const PacketMessage& m = exported[0];
  EXPECT_EQ(m.from, mine->from);
  EXPECT_EQ(m.to, mine->to);
  EXPECT_EQ(m.subject, mine->subject);
  // These come from the Address line in vuno.cfg and the tosser's AKA, which name the same node.
  EXPECT_EQ(m.orig_net, 240);
  EXPECT_EQ(m.orig_node, 1234);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(m.text.rfind("AREA:MSGECHO\r", 0), 0u) << m.text;
  // Keeps the closing carriage return. Without one, npos + 1 wraps to 0, the string is empty and
  // the next check stops the test.
  const std::string msgid = mine->text.substr(0, mine->text.find('\r') + 1);
  ASSERT_EQ(msgid.rfind("\x01MSGID: 2:240/1234 ", 0), 0u);
  EXPECT_NE(m.text.find(msgid), std::string::npos) << m.text;
  EXPECT_NE(m.text.find(" * Origin: 99.9% of the statistics are not true :-) (2:240/1234)\r"), std::string::npos)
      << m.text;
  // Everything vuno wrote after the MSGID went out as it stands.
  const std::string body = mine->text.substr(msgid.size(), mine->text.find('\0') - msgid.size());
  // The body is compared as one piece, so a changed line end or a line put in between would fail
  // too. It stops at the NUL that ends the stored text.
  EXPECT_NE(m.text.find(body), std::string::npos) << m.text;

  // The same file is read again, since the scan marks it in place. The comparison is exact: any
  // further attribute bit fails.
  const std::optional<testing::MsgFields> sent = testing::ReadMsgFile(board.dir.ReadBytes(posted_name));
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->attribute, testing::kMsgLocal | testing::kMsgSent);

  // The tosser's high-water-mark record is now 1.msg: no message.
  ASSERT_TRUE(board.dir.Exists("msg/msgecho/1.msg"));
  // Without the EchoArea line this run is given no area to post to. It should find the four tossed
  // messages and the ranking, 5 in all; counting 1.msg would make it 6.
  board.Write("vuno.cfg", "NoTone\n");
  board.Write("liste.lst", "msg/msgecho\n");
  const testing::RunResult rescan = board.Run(ProgramNamed("vuno"));
  EXPECT_NE(rescan.out.find("msg/msgecho/   ...   5"), std::string::npos) << rescan.out;
}

}  // namespace
}  // namespace vuno::e2e
