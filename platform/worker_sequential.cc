/*
 * Runs each job to its end inside Start on the caller's own stack, so Join and the critical
 * section have nothing to wait for.
 */
#include "platform/worker.h"

namespace vuno::platform {

// Empty, but complete here so that unique_ptr can destroy it in the defaulted members below.
struct Worker::State {};

Worker Worker::Start(std::function<void()> job, size_t /*stack_bytes*/) {
  job();
  return Worker();
}

Worker::Worker(Worker&&) noexcept = default;
Worker& Worker::operator=(Worker&&) noexcept = default;
Worker::~Worker() = default;
void Worker::Join() {}

CriticalSection::CriticalSection() = default;
CriticalSection::~CriticalSection() = default;

}  // namespace vuno::platform
