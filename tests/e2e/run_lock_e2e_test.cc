// One run at a time on a board: a second run waits for the first, or, when the board
// stays locked for the whole wait, ends with 75 and writes nothing. The programs' own
// test builds take the wait from the environment, so it need not last 30 seconds here.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "testing/user_file_builder.h"
#include "tests/e2e/e2e_board.h"

namespace vuno::e2e {
namespace {

using namespace std::chrono_literals;

class RunLock : public ::testing::TestWithParam<Program> {};

std::string TestBuildOf(const Program& p) {
  static const std::map<std::string, std::string> builds = {
      {"vuno", VUNO_TEST_BUILD_PROGRAM},
      {"vuno-de", VUNO_DE_TEST_BUILD_PROGRAM},
      {"vuno-dos", VUNO_DOS_TEST_BUILD_PROGRAM},
      {"vuno-dos-de", VUNO_DOS_DE_TEST_BUILD_PROGRAM},
  };
  return builds.at(p.name);
}

// The board's lock as another program of the board takes it (flock(1) on the folder).
class HeldLock {
 public:
  explicit HeldLock(const std::string& dir) : fd_(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    held_ = fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }
  ~HeldLock() { Release(); }
  bool held() const { return held_; }
  void Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
  bool held_ = false;
};

const char* kConfig = "SetAuto\nStartLog\nLastDay 01\nLastMon 01\nLastYea 95\nLastHou 00\nLastMin 00\nLastSec 00\n";

void MakeBoard(Board& board) {
  board.AddArea("net", {Arrived("Anna", 2026, 12, 20), Arrived("Bob", 2026, 12, 21)});
  board.Write("liste.lst", "net\n");
  board.Write("user.bbs", testing::ToString(testing::UserFileBuilder().Add("Anna").Add("Bob").Build()));
  board.Write("vuno.cfg", kConfig);
}

TEST_P(RunLock, BoardLockedForTheWholeWaitEndsWith75AndNothingIsWritten) {
  const Program& p = GetParam();
  Board board;
  MakeBoard(board);
  const std::set<std::string> before = board.dir.Names();
  HeldLock lock(board.dir.path());
  ASSERT_TRUE(lock.held());
  Program test_build = p;
  test_build.path = TestBuildOf(p);
  testing::RunRequest request;
  request.env.emplace_back("VUNO_TEST_LOCK_PATIENCE_MS", "400");
  request.timeout = 20s;
  const auto start = std::chrono::steady_clock::now();
  const testing::RunResult run = board.RunWith(test_build, request);
  ASSERT_TRUE(run.started) << run.error;
  EXPECT_GE(std::chrono::steady_clock::now() - start, 400ms);
  EXPECT_EQ(run.exit_code, 75);
  EXPECT_EQ(run.err, Banner(p) + Pick(p, "\nR-ERROR! Another vuno run is working in this directory",
                                      "\nR-FEHLER! Ein anderer vuno-Lauf arbeitet in diesem Verzeichnis"));
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(board.dir.Names(), before);
  EXPECT_EQ(board.Read("vuno.cfg"), kConfig);

  // Asking for the usage or the version takes no lock.
  for (const char* info : {"--help", "--version"}) {
    const testing::RunResult answer = board.Run(p, {info});
    EXPECT_EQ(answer.exit_code, 0) << info;
    EXPECT_NE(answer.out, "") << info;
  }
}

// The first run waits in its scan for an area list that the test feeds (a FIFO); a
// second run with an area list of its own, started meanwhile, begins only once the
// first has ended, and so counts from the time the first stored.
TEST_P(RunLock, SecondRunWaitsForTheFirst) {
  const Program& p = GetParam();
  Board board;
  MakeBoard(board);
  board.Write("other.lst", "net\n");
  ASSERT_EQ(unlink(board.dir.Path("liste.lst").c_str()), 0);
  ASSERT_EQ(mkfifo(board.dir.Path("liste.lst").c_str(), 0666), 0);
  const int feed = open(board.dir.Path("liste.lst").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(feed, 0);
  testing::RunResult second;
  std::atomic<bool> second_ended{false};
  bool second_ended_while_first_ran = true;
  bool lock_free_while_first_runs = true;
  testing::RunRequest request;
  request.timeout = 30s;
  request.while_running = [&](pid_t) {
    for (int i = 0; i < 2000 && !board.Exists("user.lst"); ++i) std::this_thread::sleep_for(5ms);
    lock_free_while_first_runs = HeldLock(board.dir.path()).held();
    std::thread other([&] {
      second = board.Run(p, {"-l", "other.lst"});
      second_ended = true;
    });
    std::this_thread::sleep_for(1500ms);
    second_ended_while_first_ran = second_ended;
    (void)!write(feed, "net\n", 4);
    close(feed);
    other.join();
  };
  const testing::RunResult first = board.RunWith(p, request);
  ASSERT_FALSE(first.timed_out);
  EXPECT_FALSE(lock_free_while_first_runs);
  EXPECT_FALSE(second_ended_while_first_ran);
  EXPECT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(second.exit_code, 0) << second.err;
  EXPECT_NE(board.Read("vuno.cfg"), kConfig);
  EXPECT_EQ(board.Read("user.lst"), "");  // the second's: nothing arrived after the first
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, RunLock, ::testing::ValuesIn(AllPrograms()), ProgramTestName());

}  // namespace
}  // namespace vuno::e2e
