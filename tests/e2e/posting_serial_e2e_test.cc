// The serial of the posted MSGID: never the one of the poster's newest message before
// it, so that runs within one second (or after a clock set back) post messages that
// downstream duplicate checkers keep. Into Squish and JAM echo areas alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/jam_reader.h"
#include "testing/squish_reader.h"
#include "tests/e2e/e2e_board.h"

namespace vuno::e2e {
namespace {

namespace id = testing::jam_id;

class PostingSerial : public ::testing::TestWithParam<Program> {};

// An earlier message of the board (its MSGID given, or none) as the echo area holds it.
testing::SquishMessage Earlier(const std::string& from, const std::string& msgid) {
  testing::SquishMessage m = Arrived(from, 2026, 12, 1);
  if (!msgid.empty()) m.control = "\x01MSGID: " + msgid + "\x01PID: x";
  return m;
}

void MakeEchoArea(Board& board, bool jam, const std::vector<testing::SquishMessage>& messages) {
  if (!jam) {
    board.AddArea("stats", messages, testing::SuffixCase::kLower);
    return;
  }
  testing::JamBuilder builder;
  for (const testing::SquishMessage& m : messages) {
    testing::JamMessage j = AsJamMessage(m);
    const size_t at = m.control.find("MSGID: ");
    if (at != std::string::npos) {
      j.subfields.push_back({id::kMsgId, 0, m.control.substr(at + 7, m.control.find('\x01', at) - at - 7)});
    }
    builder.Add(j);
  }
  ASSERT_TRUE(builder.Build().Write(board.dir.Path("stats"), testing::SuffixCase::kLower));
}

// The MSGIDs of the echo area's messages, oldest first.
std::vector<std::string> MsgidsOf(const Board& board, bool jam) {
  std::vector<std::string> msgids;
  if (jam) {
    const testing::JamBase base = testing::ReadJamFiles(board.dir.Path("stats"), testing::SuffixCase::kLower);
    EXPECT_EQ(testing::JamProblems(base.jhr, base.jdt, base.jdx), std::vector<std::string>{});
    for (const testing::JamMessage& m : testing::ReadJam(base.jhr, base.jdt, base.jdx).Indexed()) {
      msgids.push_back(m.Subfield(id::kMsgId).value_or(""));
    }
    return msgids;
  }
  const auto files = testing::LoadSquishFiles(board.dir.Path("stats"));
  EXPECT_TRUE(files);
  if (!files) return msgids;
  for (const auto& m : testing::ReadSquish(files->sqd, files->sqi).messages) {
    const std::string& control = m.message.control;
    const size_t at = control.find("MSGID: ");
    msgids.push_back(at == std::string::npos ? "" : control.substr(at + 7, control.find('\x01', at) - at - 7));
  }
  return msgids;
}

void MakeBoard(Board& board) {
  board.AddArea("net", {Arrived("Anna", 2026, 12, 20)});
  board.Write("liste.lst", "net\n");
  board.Write("vuno.cfg", "EchoArea stats\nAddress 2:240/1234\nLastYea 126\nLastMon 12\n");
}

// Three runs one after the other, well within a second or two: three serials, each
// after the one before.
TEST_P(PostingSerial, RunsWithinOneSecondPostThreeMsgids) {
  const Program& p = GetParam();
  for (bool jam : {false, true}) {
    SCOPED_TRACE(jam ? "JAM" : "Squish");
    Board board;
    MakeBoard(board);
    MakeEchoArea(board, jam, {Earlier("Sysop", "")});
    for (int i = 0; i < 3; ++i) ASSERT_EQ(board.Run(p).exit_code, 0);
    const std::vector<std::string> msgids = MsgidsOf(board, jam);
    ASSERT_EQ(msgids.size(), 4u);
    std::vector<unsigned long> serials;
    for (size_t i = 1; i < msgids.size(); ++i) {
      ASSERT_EQ(msgids[i].rfind("2:240/1234 ", 0), 0u) << msgids[i];
      ASSERT_EQ(msgids[i].size(), 19u) << msgids[i];
      serials.push_back(std::stoul(msgids[i].substr(11), nullptr, 16));
    }
    EXPECT_LT(serials[0], serials[1]);
    EXPECT_LT(serials[1], serials[2]);
  }
}

// The board's newest message carries a serial ahead of the clock (runs in the same
// second before, or a clock set back since): the next serials follow it, whatever
// other systems' messages came after it.
TEST_P(PostingSerial, TheSerialFollowsTheBoardsNewestMessage) {
  const Program& p = GetParam();
  for (bool jam : {false, true}) {
    SCOPED_TRACE(jam ? "JAM" : "Squish");
    Board board;
    MakeBoard(board);
    MakeEchoArea(board, jam,
                 {Earlier("Sysop", "2:240/1234 fffffff0"), Earlier("VUNO", "2:240/1234 effffff0"),
                  Earlier("Other", "2:240/12345 fffffffe"), Earlier("Point", "2:240/1234.1 fffffffe"),
                  Earlier("Plain", "")});
    ASSERT_EQ(board.Run(p).exit_code, 0);
    ASSERT_EQ(board.Run(p).exit_code, 0);
    const std::vector<std::string> msgids = MsgidsOf(board, jam);
    ASSERT_EQ(msgids.size(), 7u);
    EXPECT_EQ(msgids[5], "2:240/1234 effffff1");
    EXPECT_EQ(msgids[6], "2:240/1234 effffff2");
  }
}

INSTANTIATE_TEST_SUITE_P(ThreadedPrograms, PostingSerial,
                         ::testing::Values(ProgramNamed("vuno"), ProgramNamed("vuno-de")), ProgramTestName());

}  // namespace
}  // namespace vuno::e2e
