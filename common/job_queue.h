// Work that may run beside the caller: jobs run one after the other, in the order
// given, on a thread of their own where the program has threads, in place where it
// has none. What a job touches must not be touched by the caller until Drain.
#pragma once

#include <cstddef>
#include <functional>

namespace vuno {

class JobQueue {
 public:
  virtual ~JobQueue() = default;
  // How many jobs may be given and not yet ended once Submit returns (0 when every
  // job runs in place), so a caller can tell which of its buffers are free again.
  virtual size_t capacity() const = 0;
  // Hands `job` over, first waiting while `capacity` jobs are still to end.
  virtual void Submit(std::function<void()> job) = 0;
  // Returns once every job given has ended.
  virtual void Drain() = 0;
};

}  // namespace vuno
