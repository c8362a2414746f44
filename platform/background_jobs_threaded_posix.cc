#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>

#include "platform/background_jobs.h"
#include "platform/process_exit.h"

namespace vuno::platform {

namespace {

// Two jobs in hand: one running, one waiting, so the thread never idles while the
// caller fills the next; more would only hold more buffers.
constexpr size_t kCapacity = 2;

}  // namespace

struct BackgroundJobs::State {
  std::mutex mutex;
  std::condition_variable job_given;
  std::condition_variable job_ended;
  std::deque<std::function<void()>> jobs;
  size_t unfinished = 0;  // given and not yet ended
  bool stopping = false;
  bool threaded = false;
  pthread_t thread{};

  void Serve() {
    std::unique_lock lock(mutex);
    for (;;) {
      job_given.wait(lock, [&] { return stopping || !jobs.empty(); });
      if (jobs.empty()) return;
      std::function<void()> job = std::move(jobs.front());
      jobs.pop_front();
      lock.unlock();
      try {
        job();
      } catch (const std::bad_alloc&) {
        EndForWantOfMemory();
      }
      job = nullptr;
      lock.lock();
      --unfinished;
      job_ended.notify_all();
    }
  }
};

namespace {

void* ServeJobs(void* arg) {
  static_cast<BackgroundJobs::State*>(arg)->Serve();
  return nullptr;
}

}  // namespace

BackgroundJobs::BackgroundJobs() : state_(std::make_unique<State>()) {
  // Without a thread the jobs still run, in place.
  state_->threaded = pthread_create(&state_->thread, nullptr, ServeJobs, state_.get()) == 0;
}

BackgroundJobs::~BackgroundJobs() {
  if (!state_->threaded) return;
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->job_given.notify_one();
  pthread_join(state_->thread, nullptr);
}

size_t BackgroundJobs::capacity() const { return state_->threaded ? kCapacity : 0; }

void BackgroundJobs::Submit(std::function<void()> job) {
  if (!state_->threaded) {
    job();
    return;
  }
  {
    std::unique_lock lock(state_->mutex);
    state_->job_ended.wait(lock, [&] { return state_->unfinished < kCapacity; });
    state_->jobs.push_back(std::move(job));
    ++state_->unfinished;
  }
  state_->job_given.notify_one();
}

void BackgroundJobs::Drain() {
  if (!state_->threaded) return;
  std::unique_lock lock(state_->mutex);
  state_->job_ended.wait(lock, [&] { return state_->unfinished == 0; });
}

}  // namespace vuno::platform
