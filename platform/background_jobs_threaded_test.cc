#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>
#include <vector>

#include "platform/background_jobs.h"
#include "platform/process_exit.h"
#include "platform/worker.h"

namespace vuno::platform {
namespace {

// Jobs run beside the caller, one at a time and in order; Submit holds the caller
// once the queue has as many jobs in hand as it says, and Drain waits for them all.
TEST(BackgroundJobsThreaded, RunsJobsInTurnBesideTheCaller) {
  BackgroundJobs jobs;
  ASSERT_GT(jobs.capacity(), 0u);
  std::atomic<bool> release{false};
  std::atomic<int> running{0};
  std::atomic<int> overlaps{0};
  std::vector<int> order;
  std::thread::id job_thread;
  const auto job = [&](int n) {
    return [&, n] {
      if (++running > 1) ++overlaps;
      if (n == 0) {
        job_thread = std::this_thread::get_id();
        // Held until the caller has filled the queue; a job run in place would
        // give up here instead of hanging the test.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!release && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
      }
      order.push_back(n);
      --running;
    };
  };
  for (int n = 0; n < static_cast<int>(jobs.capacity()); ++n) jobs.Submit(job(n));
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    release = true;
  });
  const auto before = std::chrono::steady_clock::now();
  jobs.Submit(job(static_cast<int>(jobs.capacity())));  // waits for the first to end
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(40));
  for (int n = static_cast<int>(jobs.capacity()) + 1; n < 20; ++n) jobs.Submit(job(n));
  jobs.Drain();
  releaser.join();
  EXPECT_NE(job_thread, std::this_thread::get_id());
  EXPECT_EQ(overlaps, 0);
  ASSERT_EQ(order.size(), 20u);
  for (int n = 0; n < 20; ++n) EXPECT_EQ(order[static_cast<size_t>(n)], n);
}

// A job that finds no memory, on a worker's thread or in the background, ends the run
// the way the run asked for, not with the abort of an exception nobody catches.
TEST(BackgroundJobsThreadedDeathTest, AJobWithoutMemoryEndsTheRunAsTheRunAsked) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto end_with_42 = [] { ::_exit(42); };
  EXPECT_EXIT(
      {
        SetOutOfMemoryEnd(end_with_42);
        Worker::Start([] { throw std::bad_alloc(); }, 0).Join();
      },
      ::testing::ExitedWithCode(42), "");
  EXPECT_EXIT(
      {
        SetOutOfMemoryEnd(end_with_42);
        BackgroundJobs jobs;
        jobs.Submit([] { throw std::bad_alloc(); });
        jobs.Drain();
      },
      ::testing::ExitedWithCode(42), "");
}

}  // namespace
}  // namespace vuno::platform
