#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/worker.h"

namespace vuno::platform {
namespace {

TEST(WorkerThreaded, RunsBesideTheCallerOnASmallRequestedStack) {
  std::atomic<bool> release{false};
  bool saw_release = false;
  bool deep_stack_used = false;
  std::thread::id job_thread;
  Worker worker = Worker::Start(
      [&] {
        job_thread = std::this_thread::get_id();
        // A job run on the caller's thread inside Start would give up here before the
        // caller could release it, instead of hanging the test.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!release && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
        saw_release = release;
        char buffer[8192] = {};  // more than the 4 KiB asked for
        buffer[sizeof buffer - 1] = 1;
        deep_stack_used = buffer[sizeof buffer - 1] == 1;
      },
      4096);
  release = true;
  worker.Join();
  EXPECT_TRUE(saw_release);
  EXPECT_NE(job_thread, std::this_thread::get_id());
  EXPECT_TRUE(deep_stack_used);
}

// Both jobs read the count, let the other thread run, then store what they read plus
// one: without the section around it, updates are lost on any machine, with or without
// a race detector.
TEST(WorkerThreaded, CriticalSectionKeepsOtherHoldersOut) {
  constexpr int kRounds = 5000;
  std::atomic<int> started{0};
  int count = 0;
  int inside = 0;
  int overlaps = 0;
  auto job = [&] {
    // Both start together; jobs run one after the other inside Start stop waiting.
    ++started;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (started < 2 && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
    for (int i = 0; i < kRounds; ++i) {
      CriticalSection section;
      if (++inside != 1) ++overlaps;
      const int seen = count;
      std::this_thread::yield();
      count = seen + 1;
      --inside;
    }
  };
  Worker a = Worker::Start(job, 4096);
  Worker b = Worker::Start(job, 4096);
  a.Join();
  b.Join();
  EXPECT_EQ(overlaps, 0);
  EXPECT_EQ(count, 2 * kRounds);
}

}  // namespace
}  // namespace vuno::platform
