// Workers of a run. The threaded programs link worker_threaded_posix.cc: each job runs
// on a thread of its own. The single-tasking programs link worker_sequential.cc: Start
// runs the job to its end in place, and Join returns at once.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace vuno::platform {

class Worker {
 public:
  // Starts `job` with a stack of at least `stack_bytes` (raised to what the platform
  // needs). A job that must end the run calls EndProcess.
  static Worker Start(std::function<void()> job, size_t stack_bytes);

  Worker() = default;
  Worker(Worker&&) noexcept;
  Worker& operator=(Worker&&) noexcept;
  ~Worker();

  // Waits for the job's end. Does nothing for a worker that was never started.
  void Join();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// The process-wide critical section: while one thread holds it, no other thread
// that asks for it runs on. The sort holds it while it reorders the writers.
class CriticalSection {
 public:
  CriticalSection();
  ~CriticalSection();
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;
};

}  // namespace vuno::platform
