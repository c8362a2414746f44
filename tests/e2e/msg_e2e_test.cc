// The same messages kept in *.MSG areas give every output that they give in Squish
// areas: console, log, rankings, bulletin, day list and the written-back configuration.
// Only the names of what was read differ: a *.MSG area is named by its directory.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <regex>

#include "testing/text_match.h"
#include "testing/user_file_builder.h"
#include "tests/e2e/e2e_board.h"
#include "tests/e2e/same_outputs.h"

namespace vuno::e2e {
namespace {

using testing::SquishMessage;
using testing::SuffixCase;

class MsgBoards : public ::testing::TestWithParam<Program> {};

std::string UpperName(int number) { return std::to_string(number) + ".MSG"; }
std::string ZeroPaddedName(int number) {
  std::string digits = std::to_string(number);
  return std::string(4 - digits.size(), '0') + digits + ".msg";
}

// The *.MSG board as DOS and Unix tossers leave it: upper-case names in one area,
// zero-padded lower-case ones beside a stale upper-case copy in the other, files that
// are no messages, and a third area that stays Squish.
void MsgBoard(Board& board) {
  CommonFiles(board);
  board.AddMsgArea("net", NetMessages(), UpperName);
  board.Write("net/lastread", "\x01\x02");
  board.AddMsgArea("echo/area", EchoMessages(), ZeroPaddedName);
  board.Write("echo/area/3.MSG", testing::ToString(testing::BuildMsgFile(AsMsgFields(Arrived("Stale", 1995, 3, 5)))));
  board.dir.SetModifiedTime("echo/area/3.MSG", 1000);
  board.Write("echo/area/5.msg.tmp", "not a message");
  board.AddArea("local/area", LocalMessages());
}

std::string AsSquishNames(std::string text) {
  text = std::regex_replace(text, std::regex("net/( |\n|\"|<)"), "net.SQD$1");
  return std::regex_replace(text, std::regex("echo/area/( |\n|\"|<)"), "echo/area.sqd$1");
}

TEST_P(MsgBoards, GiveTheOutputsOfTheSameMessagesInSquish) {
  const Program& p = GetParam();
  Board squish;
  SquishBoard(squish);
  Board msg;
  MsgBoard(msg);
  const testing::RunResult expected = squish.Run(p);
  const testing::RunResult run = msg.Run(p);
  ASSERT_TRUE(run.started) << run.error;
  EXPECT_NE(run.out.find(" net/ "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(" echo/area/ "), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("missing.SQD"), std::string::npos) << run.err;
  ExpectTheSquishBoardsOutputs(p, squish, expected, msg, run, AsSquishNames);
}

// The web reports of the *.MSG board are those of the Squish board, but for the names
// of what was read and the format each area is listed with.
TEST_P(MsgBoards, GiveTheWebReportsOfTheSameMessagesInSquish) {
  const Program& p = GetParam();
  const std::string config = std::string(kFormatBoardConfig) + "HtmlFile stats.html\r\nJsonFile stats.json\r\n";
  Board squish;
  SquishBoard(squish);
  squish.Write("vuno.cfg", config);
  Board msg;
  MsgBoard(msg);
  msg.Write("vuno.cfg", config);
  ASSERT_EQ(squish.Run(p).exit_code, 0);
  ASSERT_EQ(msg.Run(p).exit_code, 0);
  // The text bytes of a *.MSG message are all after its header: the Squish messages
  // of the fixture have no control information, so they are the same.
  ExpectTheSquishBoardsWebReports(squish, msg, "msg", "*.MSG", AsSquishNames);
}

// A message file too short for its header, or one that cannot be read, is passed over;
// the area is reported as a damaged chain is, with the directory's path. A FIFO among
// the messages is never opened, so the run does not wait on it.
TEST_P(MsgBoards, DamagedMessageFiles) {
  const Program& p = GetParam();
  Board board;
  CommonFiles(board);
  board.Write("liste.lst", "cut\n");
  board.Write("vuno.cfg", "NoTone\n");
  board.AddMsgArea("cut", {Arrived("Anna", 1995, 3, 4), Arrived("Bob", 1995, 3, 4), Arrived("Carl", 1995, 3, 4)});
  board.Write("cut/3.msg", std::string(189, 'x'));
  ASSERT_EQ(::mkfifo(board.dir.Path("cut/5.msg").c_str(), 0600), 0);
  const testing::RunResult run = board.Run(p);
  ASSERT_TRUE(run.started) << run.error;
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.out.find("cut/   ...   2"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find(p.german ? "\nR-FEHLER! Nachrichtenkette besch\x84" "digt in cut/"
                                  : "\nR-ERROR! Damaged message chain in cut/"),
            std::string::npos)
      << run.err;
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, MsgBoards, ::testing::ValuesIn(AllPrograms()), ProgramTestName());

}  // namespace
}  // namespace vuno::e2e
