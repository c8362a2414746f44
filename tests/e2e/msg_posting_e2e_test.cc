// The threaded programs post the ranking into a *.MSG echo area: the message the same
// board posts into a Squish area, as a message file a scanning tosser exports, under
// the next number, beside every file that was there; a full disk leaves no message.
#include <gtest/gtest.h>

#include "testing/msg_builder.h"
#include "testing/squish_reader.h"
#include "tests/e2e/e2e_board.h"

namespace vuno::e2e {
namespace {

class MsgPosting : public ::testing::TestWithParam<Program> {};

const char* kConfig = "EchoArea stats\nAddress 2:240/1234.5\nLastYea 126\nLastMon 12\n";

void MakeBoard(Board& board, bool msg) {
  board.AddArea("net", {Arrived("Anna", 2026, 12, 20), Arrived("Bob", 2026, 12, 21), Arrived("Anna", 2026, 12, 21)});
  if (msg) {
    board.AddMsgArea("stats", {Arrived("Sysop", 2026, 12, 1)});
    board.Write("stats/9.MSG", testing::ToString(testing::BuildMsgFile(AsMsgFields(Arrived("Old", 2026, 11, 1)))));
  } else {
    board.AddArea("stats", {Arrived("Sysop", 2026, 12, 1)}, testing::SuffixCase::kLower);
  }
  board.Write("liste.lst", "net\n");
  board.Write("vuno.cfg", kConfig);
}

std::string CutAtNul(const std::string& text) { return text.substr(0, text.find('\0')); }

// The control lines of the Squish form, each ended by a CR as a message file keeps them.
std::string AsStoredLines(const std::string& control) {
  std::string lines;
  for (size_t at = 0; at < control.size();) {
    const size_t next = std::min(control.find('\x01', at + 1), control.size());
    lines += control.substr(at, next - at) + "\r";
    at = next;
  }
  return lines;
}

TEST_P(MsgPosting, TheSameMessageAsIntoSquish) {
  const Program& p = GetParam();
  Board squish_board;
  MakeBoard(squish_board, false);
  Board board;
  MakeBoard(board, true);
  const auto before = board.dir.Names("stats");
  const testing::RunResult squish_run = squish_board.Run(p);
  const testing::RunResult run = board.Run(p);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  ASSERT_EQ(squish_run.exit_code, 0) << squish_run.err;
  EXPECT_EQ(run.out, squish_run.out);

  auto after = board.dir.Names("stats");
  ASSERT_EQ(after.count("10.msg"), 1u);
  after.erase("10.msg");
  EXPECT_EQ(after, before);
  const std::optional<testing::MsgFields> m = testing::ReadMsgFile(board.dir.ReadBytes("stats/10.msg"));
  ASSERT_TRUE(m);

  const auto files = testing::LoadSquishFiles(squish_board.dir.Path("stats"));
  ASSERT_TRUE(files);
  const testing::SquishReadResult squish = testing::ReadSquish(files->sqd, files->sqi);
  ASSERT_EQ(squish.messages.size(), 2u);
  const testing::SquishMessage& s = squish.messages[1].message;
  EXPECT_EQ(m->from, s.from);
  EXPECT_EQ(m->to, s.to);
  EXPECT_EQ(m->subject, s.subject);
  // What a scanning tosser needs to export it: local set, sent clear, a Fido date,
  // the origin's net and node, its MSGID and its own origin line.
  EXPECT_EQ(m->attribute, testing::kMsgLocal);
  EXPECT_EQ(m->ascii_date.size(), 19u);
  EXPECT_EQ(m->ascii_date.substr(2, 1) + m->ascii_date.substr(6, 1) + m->ascii_date.substr(9, 2), "    ");
  EXPECT_EQ(m->orig_net, 240);
  EXPECT_EQ(m->orig_node, 1234);
  EXPECT_EQ(m->written, m->arrived);
  const std::string text = AsStoredLines(s.control) + CutAtNul(s.text) + std::string(1, '\0');
  EXPECT_EQ(m->text.substr(m->text.find("\r\x01PID:")), text.substr(text.find("\r\x01PID:")));
  EXPECT_EQ(m->text.rfind("\x01MSGID: 2:240/1234.5 ", 0), 0u);
  EXPECT_NE(m->text.find(" * Origin: "), std::string::npos);

  // A second post follows it with a greater serial, though within the same second.
  const testing::RunResult again = board.Run(p);
  ASSERT_EQ(again.exit_code, 0) << again.err;
  const std::optional<testing::MsgFields> next = testing::ReadMsgFile(board.dir.ReadBytes("stats/11.msg"));
  ASSERT_TRUE(next);
  const auto serial = [](const std::string& text) {
    return std::stoul(text.substr(text.find(' ', 8) + 1, 8), nullptr, 16);
  };
  EXPECT_GT(serial(next->text), serial(m->text));

  // The next scan of the area counts them with the others; the mark record is none.
  board.Write("liste.lst", "stats\n");
  const testing::RunResult rescan = board.Run(p, {});
  ASSERT_EQ(rescan.exit_code, 0) << rescan.err;
  EXPECT_NE(rescan.out.find("stats/   ...   4"), std::string::npos) << rescan.out;
}

// A full disk (RLIMIT_FSIZE, SIGXFSZ left to the program) when the message is written: exit
// 193 and no file more under a message's name.
TEST_P(MsgPosting, FullDiskEndsWith193AndLeavesNoMessage) {
  const Program& p = GetParam();
  // Writers enough that the message is the largest file the run writes, by the
  // closing text it has beyond the ranking of user.lst.
  const auto make = [](Board& board) {
    MakeBoard(board, true);
    std::vector<testing::SquishMessage> messages;
    for (int i = 0; i < 40; ++i) messages.push_back(Arrived("Writer " + std::to_string(i), 2026, 12, 20));
    board.AddArea("net", messages);
  };
  Board sizes;
  make(sizes);
  ASSERT_EQ(sizes.Run(p).exit_code, 0);
  const size_t ranking = sizes.Read("user.lst").size();
  const size_t message = sizes.Read("stats/10.msg").size();
  ASSERT_LT(ranking + 100, message);
  Board board;
  make(board);
  const auto before = board.dir.Names("stats");
  testing::RunRequest request;
  request.file_size_limit = (ranking + message) / 2;
  const testing::RunResult run = board.RunWith(p, request);
  ASSERT_TRUE(run.started) << run.error;
  EXPECT_EQ(run.exit_code, 193);
  EXPECT_EQ(board.dir.Names("stats"), before);
}

INSTANTIATE_TEST_SUITE_P(ThreadedPrograms, MsgPosting,
                         ::testing::Values(ProgramNamed("vuno"), ProgramNamed("vuno-de")), ProgramTestName());

}  // namespace
}  // namespace vuno::e2e
