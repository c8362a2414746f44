// The run's queue of background jobs. The threaded programs link
// background_jobs_threaded_posix.cc: one thread takes the jobs in turn. The
// single-tasking programs link background_jobs_sequential.cc: each job runs in place.
#pragma once

#include <memory>

#include "common/job_queue.h"

namespace vuno::platform {

class BackgroundJobs final : public JobQueue {
 public:
  BackgroundJobs();
  ~BackgroundJobs() override;  // waits for the jobs given, then ends the thread
  BackgroundJobs(const BackgroundJobs&) = delete;
  BackgroundJobs& operator=(const BackgroundJobs&) = delete;

  size_t capacity() const override;
  void Submit(std::function<void()> job) override;
  void Drain() override;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace vuno::platform
