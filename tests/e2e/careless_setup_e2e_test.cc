// Boards set up the way a hurried sysop sets them up: a user file that is a device or a
// FIFO, files saved by an editor of another system, a year written out, the usage
// asked for into a full disk, and half-written files of a run that was killed.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "testing/user_file_builder.h"
#include "tests/e2e/e2e_board.h"

namespace vuno::e2e {
namespace {

using namespace std::chrono_literals;

class CarelessSetup : public ::testing::TestWithParam<Program> {};

void AddAnArea(Board& board) {
  board.AddArea("net", {Arrived("Anna", 2026, 12, 20), Arrived("Bob", 2026, 12, 21), Arrived("Anna", 2026, 12, 21)});
  board.Write("liste.lst", "net\n");
  board.Write("user.bbs", testing::ToString(testing::UserFileBuilder().Add("Anna").Add("Bob").Build()));
}

// A FIFO with a writer that never writes would hold the run forever, /dev/zero would
// fill its memory: neither is read, the run goes on without a user file.
TEST_P(CarelessSetup, UserFileThatIsNoPlainFileIsNotRead) {
  const Program& p = GetParam();
  for (const char* kind : {"a link to /dev/zero", "a FIFO with a writer", "a link to a folder"}) {
    SCOPED_TRACE(kind);
    Board board;
    AddAnArea(board);
    int writer = -1;
    const std::string path = board.dir.Path("user.bbs");
    ASSERT_EQ(unlink(path.c_str()), 0);
    if (kind[2] == 'F') {
      ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
      writer = open(path.c_str(), O_RDWR | O_CLOEXEC);
      ASSERT_GE(writer, 0);
    } else if (kind[12] == 'z') {
      ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
    } else {
      board.dir.MakeDir("folder");
      ASSERT_EQ(symlink("folder", path.c_str()), 0);
    }
    testing::RunRequest request;
    request.timeout = 20s;
    const testing::RunResult run = board.RunWith(p, request);
    if (writer >= 0) close(writer);
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(run.err.find(Pick(p, "\nR-ERROR! Couldn't open user.bbs\nProceeding without USER.BBS",
                                "\nR-FEHLER! K\x94nnte Datei nicht bearbeiten : user.bbs\nMache weiter ohne USER.BBS")),
              std::string::npos)
        << run.err;
    EXPECT_EQ(board.Read("user.lst"), "  0002 => Anna\n  0001 => Bob\n");
  }
}

// The area list is a FIFO a script writes, started after vuno: the run waits for the
// script and counts what it lists, rather than ending at once with no area and
// storing a time that skips the period.
TEST_P(CarelessSetup, AnAreaListThatIsAFifoWaitsForItsWriter) {
  const Program& p = GetParam();
  Board board;
  AddAnArea(board);
  const std::string list = board.dir.Path("liste.lst");
  ASSERT_EQ(unlink(list.c_str()), 0);
  ASSERT_EQ(mkfifo(list.c_str(), 0666), 0);
  testing::RunRequest request;
  request.timeout = 20s;
  bool fed = false;
  request.while_running = [&](pid_t) {
    std::this_thread::sleep_for(300ms);
    // Not blocking: a run that did not wait has no reader left to open against.
    for (int i = 0; i < 200 && !fed; ++i, std::this_thread::sleep_for(25ms)) {
      const int writer = open(list.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer < 0) continue;
      fed = write(writer, "net\n", 4) == 4;
      close(writer);
    }
  };
  const testing::RunResult run = board.RunWith(p, request);
  ASSERT_FALSE(run.timed_out);
  EXPECT_TRUE(fed);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.out.find(" net.SQD   ...   3"), std::string::npos) << run.out;
  EXPECT_EQ(board.Read("user.lst"), "  0002 => Anna\n  0001 => Bob\n");
}

// A folder named like a base in the other letter case, made after the base: the base's
// own file is read, and (threaded programs) the ranking posted into it.
TEST_P(CarelessSetup, ATwinThatIsNoFileDoesNotHideTheBase) {
  const Program& p = GetParam();
  Board board;
  AddAnArea(board);
  board.AddArea("stats", {Arrived("Sysop", 2026, 12, 1)});
  board.Write("vuno.cfg", "Address 2:240/1\r\nEchoArea stats\r\n");
  board.dir.MakeDir("net.sqd");
  board.dir.MakeDir("stats.sqd");
  const std::string echo_before = board.Read("stats.SQD");
  const testing::RunResult run = board.Run(p);
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_NE(run.out.find(" net.SQD   ...   3"), std::string::npos) << run.out;
  EXPECT_EQ(board.Read("user.lst"), "  0002 => Anna\n  0001 => Bob\n");
  EXPECT_EQ(board.Read("stats.SQD") != echo_before, p.threaded);
}

// An editor that writes UTF-8 with a byte-order mark put it before the first line of
// both files: SetAuto on that line still counts, the first area is still found.
TEST_P(CarelessSetup, ByteOrderMarkBeforeTheFirstLineIsPassedOver) {
  const Program& p = GetParam();
  Board board;
  AddAnArea(board);
  board.Write("liste.lst", "\xEF\xBB\xBFnet\r\n");
  const std::string config = "\xEF\xBB\xBFSetAuto\r\nStartLog\r\nLastDay 01\r\nLastMon 01\r\nLastYea 95\r\n";
  board.Write("vuno.cfg", config);
  const testing::RunResult run = board.Run(p);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err.find("R-"), std::string::npos) << run.err;
  EXPECT_EQ(board.Read("user.lst"), "  0002 => Anna\n  0001 => Bob\n");
  const std::string after = board.Read("vuno.cfg");
  EXPECT_EQ(after.rfind("\xEF\xBB\xBFSetAuto\r\nStartLog\r\nLastDay ", 0), 0u) << after;
  EXPECT_EQ(after.find("LastYea 95"), std::string::npos) << after;
}

// "LastYea 2026" is the year 2026, as "LastYea 126" is; small numbers stay years
// since 1900.
TEST_P(CarelessSetup, LastYearWrittenOutIsThatYear) {
  const Program& p = GetParam();
  for (const char* year : {"2026", "126"}) {
    SCOPED_TRACE(year);
    Board board;
    AddAnArea(board);
    board.Write("vuno.cfg", std::string("LastDay 20\nLastMon 12\nLastYea ") + year + "\nLastHou 23\nLastMin 00\n");
    const testing::RunResult run = board.Run(p);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(board.Read("user.lst"), "  0001 => Anna\n  0001 => Bob\n");
  }
}

// The usage and the version that cannot be written (into a full disk) end with 1, so
// a script that saves them knows; written, they end with 0 as before.
TEST_P(CarelessSetup, UsageAndVersionThatCannotBeWrittenEndWith1) {
  const Program& p = GetParam();
  for (const char* info : {"--help", "-h", "--version"}) {
    for (const char* into : {"/dev/full", "/dev/null"}) {
      SCOPED_TRACE(std::string(info) + " > " + into);
      Board board;
      testing::RunRequest request;
      request.program = "/bin/sh";
      request.args = {"-c", "exec \"$0\" \"$1\" >\"$2\"", p.path, info, into};
      request.working_dir = board.dir.path();
      const testing::RunResult run = testing::RunProgram(request);
      ASSERT_TRUE(run.started) << run.error;
      EXPECT_EQ(run.exit_code, std::string(into) == "/dev/full" ? 1 : 0);
      EXPECT_EQ(run.err, "");
    }
  }
}

// A process number that was just in use and now names no process.
pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

// A run killed with SIGKILL while it wrote vuno.cfg or the page leaves its fresh file
// behind; the next run that writes the same file removes it. Files of a process that
// still exists, and files of another name, stay.
TEST_P(CarelessSetup, FreshFilesOfAKilledRunAreRemovedByTheNextRun) {
  const Program& p = GetParam();
  Board board;
  AddAnArea(board);
  board.Write("vuno.cfg", "SetAuto\nHtmlFile stats.html\n");
  const std::string ended = std::to_string(EndedProcess());
  const std::string alive = std::to_string(getpid());
  const std::set<std::string> gone = {"vuno.cfg.new-" + ended + "-0-0", "stats.html.new-" + ended + "-1-0"};
  const std::set<std::string> kept = {"vuno.cfg.new-" + alive + "-0-0", "stats.html.new-" + ended + "-1-0.old",
                                      "net.SQD.new-" + ended + "-0-0"};
  for (const std::set<std::string>* names : {&gone, &kept}) {
    for (const std::string& name : *names) board.Write(name, "half written");
  }
  const testing::RunResult run = board.Run(p);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  for (const std::string& name : gone) EXPECT_FALSE(board.Exists(name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(board.Exists(name)) << name;
  EXPECT_TRUE(board.Exists("stats.html"));
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, CarelessSetup, ::testing::ValuesIn(AllPrograms()), ProgramTestName());

}  // namespace
}  // namespace vuno::e2e
