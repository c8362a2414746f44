// Threaded programs: helper threads follow the plan while the walk runs, several at
// once, because filling the cache costs the kernel work per page on the thread that
// asks. The walk only tells the plan what it hears, under a lock held for a moment.
// Without threads the advice is given between areas, as in the single-tasking
// programs.
#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <utility>

#include "platform/data_read_ahead.h"

namespace vuno::platform {

namespace {

constexpr int kHelpers = 4;

}  // namespace

struct DataReadAhead::State {
  std::mutex mutex;
  std::condition_variable wake;
  bool stop = false;
  ReadAheadPlan plan{ReadAheadPlan::DefaultBound()};  // under `mutex` but for Advise
  pthread_t threads[kHelpers]{};
  int running = 0;

  void Run() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!stop) {
      ReadAheadPlan::Piece piece;
      if (!plan.NextPiece(piece)) {
        wake.wait(lock);
        continue;
      }
      // One helper is woken at a time; the one that found work wakes the next, so
      // a warm board, which needs none, wakes one helper per area only.
      wake.notify_one();
      lock.unlock();
      ReadAheadPlan::Advise(piece);
      lock.lock();
      plan.Done(piece);
    }
  }

  static void* Start(void* state) {
    static_cast<State*>(state)->Run();
    return nullptr;
  }
};

DataReadAhead::DataReadAhead() : state_(std::make_unique<State>()) {
  for (pthread_t& thread : state_->threads) {
    if (::pthread_create(&thread, nullptr, State::Start, state_.get()) != 0) break;
    ++state_->running;
  }
}

DataReadAhead::~DataReadAhead() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stop = true;
  }
  state_->wake.notify_all();
  for (int i = 0; i < state_->running; ++i) ::pthread_join(state_->threads[i], nullptr);
}

size_t DataReadAhead::areas_wanted() const { return ReadAheadPlan::kAreasAhead; }

void DataReadAhead::Coming(uint64_t index, std::vector<std::string> paths) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->plan.Coming(index, std::move(paths));
  }
  state_->wake.notify_one();
}

void DataReadAhead::Walking(uint64_t index) {
  if (state_->running == 0) {
    state_->plan.Walking(index);
    while (state_->plan.AdviseNext()) {
    }
    return;
  }
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->plan.Walking(index);
  }
  state_->wake.notify_one();
}

}  // namespace vuno::platform
