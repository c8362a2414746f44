#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/worker.h"

namespace vuno::platform {
namespace {

TEST(WorkerThreaded, RunsBesideTheCallerOnASmallRequestedStack) {
  std::atomic<bool> release{false};
  std::atomic<bool> done{false};
  Worker worker = Worker::Start(
      [&] {
        while (!release) std::this_thread::yield();
        char buffer[8192] = {};  // more than the 4 KiB asked for
        buffer[sizeof buffer - 1] = 1;
        done = buffer[sizeof buffer - 1] == 1;
      },
      4096);
  EXPECT_FALSE(done);  // still waiting: the job runs on its own thread
  release = true;
  worker.Join();
  EXPECT_TRUE(done);
}

TEST(WorkerThreaded, CriticalSectionKeepsOtherHoldersOut) {
  int inside = 0;
  int overlaps = 0;
  auto job = [&] {
    for (int i = 0; i < 1000; ++i) {
      CriticalSection section;
      if (++inside != 1) ++overlaps;
      --inside;
    }
  };
  Worker a = Worker::Start(job, 4096);
  Worker b = Worker::Start(job, 4096);
  a.Join();
  b.Join();
  EXPECT_EQ(overlaps, 0);
}

}  // namespace
}  // namespace vuno::platform
