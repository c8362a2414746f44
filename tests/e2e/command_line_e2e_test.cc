// The switches every Unix user tries first, and file names given as separate arguments.
#include <gtest/gtest.h>

#include "tests/e2e/e2e_board.h"

namespace vuno::e2e {
namespace {

// The fixture holds no state: a test gets only its Program and builds its own Board, so files left
// by one run can't reach the next.
class CommandLine : public ::testing::TestWithParam<Program> {};

TEST_P(CommandLine, HelpAndVersionAnswerBeforeAnythingIsReadOrWritten) {
  const Program& p = GetParam();
  struct Case {
    std::vector<std::string> args;
    bool help;
  } cases[] = {
      {{"--help"}, true}, {{"-h"}, true}, {{"-cnone.cfg", "--help", "--version"}, true},
      {{"--version"}, false}, {{"--version", "-h"}, false},
  };
  // The first of the two switches decides: "--version", "-h" prints the version. A -c naming a
  // file the board doesn't have does not stop the help.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    Board board;
    board.Write("liste.lst", "net\n");
    // SetAuto makes an ordinary run store its time in this file, so finding it unchanged
    // afterwards shows that the run ended before that step.
    board.Write("vuno.cfg", "SetAuto\n");
    const testing::RunResult run = board.Run(p, c.args);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    if (c.help) {
      // rfind with position 0 matches only at the very start, so nothing may be printed ahead of
      // the usage line.
      EXPECT_EQ(run.out.rfind(Pick(p, "Usage: ", "Aufruf: ") + p.name + " [-c ", 0), 0u) << run.out;
      EXPECT_NE(run.out.find(Pick(p, "See vuno(1) and vuno.cfg(5).\n", "Siehe vuno-de(1).\n")), std::string::npos);
      EXPECT_EQ(run.out.find("EchoArea") != std::string::npos, p.threaded);
    } else {
      EXPECT_EQ(run.out, std::string(p.name) + " " VUNO_VERSION "\n");
    }
    EXPECT_FALSE(board.Exists("VUNO.LOG"));
    EXPECT_FALSE(board.Exists("user.lst"));
    EXPECT_EQ(board.Read("vuno.cfg"), "SetAuto\n");
  }
}

TEST_P(CommandLine, FileNamesAsSeparateArguments) {
  const Program& p = GetParam();
  Board board;
  board.Write("areas.txt", "");
  board.Write("other.cfg", "LogFile other.log\n");
  board.Write("user.bbs", "");
  // The board has neither liste.lst nor vuno.cfg, so other.log can only come from the file given
  // after -c.
  const testing::RunResult run = board.Run(p, {"-c", "other.cfg", "-l", "areas.txt"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(board.Exists("other.log"));
  EXPECT_FALSE(board.Exists("VUNO.LOG"));
  EXPECT_EQ(run.err, Banner(p) + Notice(p) + "\a\a");
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, CommandLine, ::testing::ValuesIn(AllPrograms()), ProgramTestName());

}  // namespace
}  // namespace vuno::e2e
