#include <malloc.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <new>

#include "platform/process_exit.h"
#include "platform/worker.h"

namespace vuno::platform {

struct Worker::State {
  std::function<void()> job;
  pthread_t thread{};
  bool running = false;
};

namespace {

// The C++ runtime, file calls and sanitizers need far more than the 4 KiB a worker
// asks for; no worker stack is smaller than this.
constexpr size_t kLeastStackBytes = size_t{256} * 1024;

void* RunJob(void* arg) {
  try {
    static_cast<Worker::State*>(arg)->job();
  } catch (const std::bad_alloc&) {
    EndForWantOfMemory();
  }
  return nullptr;
}

size_t StackBytes(size_t requested) {
  size_t least = kLeastStackBytes;
  const long platform_min = ::sysconf(_SC_THREAD_STACK_MIN);
  if (platform_min > 0) least = std::max(least, static_cast<size_t>(platform_min));
  return std::max(requested, least);
}

// The workers of a run are short-lived and build large texts (the reports). With a
// heap of their own each, the C library would hand every one of them fresh pages to
// fault in, while the memory the scan and the sort gave back sits unused in the main
// heap. The threads of a run are few and allocate little at a time, so one heap for
// all of them costs no waiting worth measuring. Set before main, before any thread.
#if defined(M_ARENA_MAX)
[[maybe_unused]] const bool one_heap = ::mallopt(M_ARENA_MAX, 1) != 0;
#endif

std::mutex& SectionMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

Worker Worker::Start(std::function<void()> job, size_t stack_bytes) {
  Worker worker;
  worker.state_ = std::make_unique<State>();
  worker.state_->job = std::move(job);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, StackBytes(stack_bytes));
  const int rc = pthread_create(&worker.state_->thread, &attr, RunJob, worker.state_.get());
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    // Without a thread the job still runs, only without overlap.
    worker.state_->job();
    return worker;
  }
  worker.state_->running = true;
  return worker;
}

Worker::Worker(Worker&&) noexcept = default;
Worker& Worker::operator=(Worker&&) noexcept = default;

Worker::~Worker() { Join(); }

void Worker::Join() {
  if (state_ && state_->running) {
    pthread_join(state_->thread, nullptr);
    state_->running = false;
  }
}

CriticalSection::CriticalSection() { SectionMutex().lock(); }
CriticalSection::~CriticalSection() { SectionMutex().unlock(); }

}  // namespace vuno::platform
