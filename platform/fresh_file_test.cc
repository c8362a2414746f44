#include "platform/fresh_file.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <barrier>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/fd_io.h"
#include "platform/process_exit.h"
#include "testing/temp_dir.h"

namespace vuno::platform {
namespace {

// Threads that each hold a fresh file at the same moment: one given up removes only
// its own, and the others are still renamed into place.
TEST(FreshFile, SeveralAtOnceFromSeveralThreads) {
  testing::TempDir dir;
  constexpr int kThreads = 4;
  std::barrier all_exist(kThreads);
  std::barrier one_given_up(kThreads);
  std::vector<char> renamed(kThreads);  // not vector<bool>: the threads write neighbouring bits
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      const std::string target = dir.Path("file" + std::to_string(i));
      auto fresh = std::make_unique<FreshFile>(target, 0644);
      const bool written = fresh->fd() >= 0 && WriteAll(fresh->fd(), "contents " + std::to_string(i));
      all_exist.arrive_and_wait();
      if (i == 0) fresh.reset();  // given up: its fresh file goes
      one_given_up.arrive_and_wait();
      if (i != 0) renamed[i] = written && fresh->RenameTo(target);
    });
  }
  for (std::thread& t : threads) t.join();
  std::set<std::string> expected;
  for (int i = 1; i < kThreads; ++i) {
    EXPECT_TRUE(renamed[i]) << i;
    EXPECT_EQ(dir.ReadFile("file" + std::to_string(i)), "contents " + std::to_string(i));
    expected.insert("file" + std::to_string(i));
  }
  EXPECT_EQ(dir.Names(), expected);
}

// A process that ends while it holds fresh files, by a signal or through the one
// way out of a run, leaves none of them behind.
TEST(FreshFile, EndingTheProcessRemovesEveryFreshFile) {
  for (const int signal_number : {0, SIGTERM}) {
    SCOPED_TRACE(signal_number == 0 ? "EndProcess" : "SIGTERM");
    testing::TempDir dir;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(SIGTERM, SIG_DFL);
      FreshFile first(dir.Path("stats.html"), 0644);
      FreshFile second(dir.Path("stats.json"), 0644);
      if (first.fd() < 0 || second.fd() < 0 || dir.Names().size() != 2) _exit(3);
      if (signal_number != 0) raise(signal_number);
      EndProcess(ExitCode::kCompleted);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (signal_number == 0) {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(ExitCode::kCompleted));
    } else {
      ASSERT_TRUE(WIFSIGNALED(status));
    }
    EXPECT_TRUE(dir.Names().empty());
  }
}

}  // namespace
}  // namespace vuno::platform
