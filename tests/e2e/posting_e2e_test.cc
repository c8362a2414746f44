// Runs of the threaded programs that end by posting the ranking into an echo area.
#include <gtest/gtest.h>

#include "testing/squish_reader.h"
#include "testing/user_file_builder.h"
#include "tests/e2e/e2e_board.h"

namespace vuno::e2e {
namespace {

// Each test lays out a board on disk, runs a whole program on it and judges the result from
// outside: exit code, captured output and the echo area read back with the test readers. The
// parameter picks the program and with it the language of the expected texts. The net area feeds
// the ranking, while stats only receives the post, so the two stay separate in the area list. The
// board must be complete before the run, and the echo area is loaded after it.
class Posting : public ::testing::TestWithParam<Program> {};

// Gives Anna two messages and Bob one. The stats area starts with one message but is left out of
// liste.lst, so Sysop never shows up in the ranking and the scan total stays 3.
void MakeBoard(Board& board, const std::string& config) {
  board.AddArea("net", {Arrived("Anna", 2026, 12, 20), Arrived("Bob", 2026, 12, 21), Arrived("Anna", 2026, 12, 21)});
  board.AddArea("stats", {Arrived("Sysop", 2026, 12, 1)}, testing::SuffixCase::kLower);
  board.Write("liste.lst", "net\n");
  board.Write("vuno.cfg", config);
}

TEST_P(Posting, RankingGoesIntoTheEchoArea) {
  const Program& p = GetParam();
  Board board;
  // The year counts from 1900, so 126 is 2026 and all three messages of net fall inside the
  // period.
  MakeBoard(board, "EchoArea stats\nAddress 2:240/1234.5\nLastYea 126\nLastMon 12\n");
  const testing::RunResult run = board.Run(p);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const auto files = testing::LoadSquishFiles(board.dir.Path("stats"));
  ASSERT_TRUE(files);
  EXPECT_TRUE(testing::CheckSound(files->sqd, files->sqi).empty());
  const testing::SquishReadResult base = testing::ReadSquish(files->sqd, files->sqi);
  ASSERT_EQ(base.messages.size(), 2u);
  const testing::SquishMessage& m = base.messages[1].message;
  EXPECT_EQ(m.attr, 0x00020100u);
  EXPECT_EQ(m.orig, (testing::FidoAddress{2, 240, 1234, 5}));
  // Only the start is compared, because the serial after the address differs from run to run.
  EXPECT_EQ(m.control.rfind("\x01MSGID: 2:240/1234.5 ", 0), 0u);
  EXPECT_EQ(m.text.size(), 4096u);
  const std::string closing = p.german
                                  ? "\r\r\r--- VUNO Statistik\r * Origin: 99,9% aller Statistiken luegen :-) (2:240/1234.5)\r"
                                  : "\r\r\r--- VUNO Statistics\r * Origin: 99.9% of the statistics are not true :-) (2:240/1234.5)\r";
  // The text field is filled up to its fixed size, so the comparison stops at the first NUL.
  EXPECT_EQ(m.text.substr(0, m.text.find('\0')), "Hello,\r\r\r  0002 => Anna\n\r  0001 => Bob\n\r" + closing);
}

TEST_P(Posting, FailuresEndWithTheirCodesOnStandardOutput) {
  const Program& p = GetParam();
  Board board;
  MakeBoard(board, "EchoArea nowhere/stats\n");
  const testing::RunResult missing = board.Run(p);
  EXPECT_EQ(missing.exit_code, 101);
  const std::string total = p.german ? "\n\n Total => 3 MSGs bearbeitet" : "\n\n Total => 3 MSGs processed";
  const std::string tail = total + "Error opening area `nowhere/stats\xEF for read!\n";
  // Without this guard a shorter output would wrap the unsigned subtraction below, and substr
  // would throw.
  ASSERT_GE(missing.out.size(), tail.size());
  EXPECT_EQ(missing.out.substr(missing.out.size() - tail.size()), tail);
  // The summary is complete before posting begins.
  EXPECT_NE(board.Read("VUNO.LOG").find("MSG/sec\n\n"), std::string::npos);
}

// Control characters in a name must come out as question marks. The CR count backs this up: 3
// after the greeting, 1 for each of three writers and 5 in the closing make 11, so one let through
// from a name would raise it.
TEST_P(Posting, NoWriterCanSmuggleAKludgeOrALineIntoThePost) {
  const Program& p = GetParam();
  Board board;
  // The literal is split after \x01 because the A that follows would otherwise be read as another
  // hex digit.
  board.AddArea("net", {Arrived("Evil\x01" "AREA:OTHER", 2026, 12, 20), Arrived("Two\rLines\n * Origin: x", 2026, 12, 20),
                        Arrived(std::string(36, 'L'), 2026, 12, 20)});
  board.AddArea("stats", {}, testing::SuffixCase::kLower);
  board.Write("liste.lst", "net\n");
  board.Write("vuno.cfg", "EchoArea stats\nLastYea 126\nLastMon 12\n");
  ASSERT_EQ(board.Run(p).exit_code, 0);
  const auto files = testing::LoadSquishFiles(board.dir.Path("stats"));
  ASSERT_TRUE(files);
  const testing::SquishReadResult base = testing::ReadSquish(files->sqd, files->sqi);
  ASSERT_EQ(base.messages.size(), 1u);
  const std::string text = base.messages[0].message.text.substr(0, base.messages[0].message.text.find('\0'));
  EXPECT_EQ(text.find('\x01'), std::string::npos);
  EXPECT_NE(text.find("  0001 => Evil?AREA:OTHER\n\r"), std::string::npos) << text;
  EXPECT_NE(text.find("  0001 => Two?Lines? * Origin: x\n\r"), std::string::npos) << text;
  EXPECT_NE(text.find("  0001 => " + std::string(36, 'L') + "\n\r"), std::string::npos) << text;
  // Every CR of the text ends a line vuno wrote itself.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 3 + 3 + 5);
}

INSTANTIATE_TEST_SUITE_P(ThreadedPrograms, Posting,
                         ::testing::Values(ProgramNamed("vuno"), ProgramNamed("vuno-de")), ProgramTestName());

TEST(PostingIgnored, SingleTaskingProgramsNeverPost) {
  for (const char* name : {"vuno-dos", "vuno-dos-de"}) {
    SCOPED_TRACE(name);
    Board board;
    MakeBoard(board, "EchoArea stats\nAddress 2:240/1234\n");
    EXPECT_EQ(board.Run(ProgramNamed(name)).exit_code, 0);
    const auto files = testing::LoadSquishFiles(board.dir.Path("stats"));
    ASSERT_TRUE(files);
    // The one message is the Sysop's from the setup; a post would make it 2.
    EXPECT_EQ(testing::ReadSquish(files->sqd, files->sqi).messages.size(), 1u);
  }
}

}  // namespace
}  // namespace vuno::e2e
