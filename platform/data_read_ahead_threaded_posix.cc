// Threaded programs: helper threads read the pieces while the walk runs, several at
// once, because filling the cache costs the kernel work per page on the thread that
// asks. The walk itself only looks, between areas, whether the next pieces are
// cached, which is cheap; the helpers are woken only when one is not, and then go
// on until the bound is reached. A warm board so never wakes them. Without threads
// the pieces are read between areas, as in the single-tasking programs.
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
  std::condition_variable settled;  // a piece is read, or the helpers have stopped
  bool stop = false;
  ReadAheadPlan plan{ReadAheadPlan::DefaultBound()};  // under `mutex` but for Advise
  std::vector<ReadAheadPlan::Piece> found;  // by the walk, not yet taken by a helper
  bool reading = false;  // helpers go on until the plan has no piece
  pthread_t threads[kHelpers]{};
  int running = 0;

  void Run() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!stop) {
      ReadAheadPlan::Piece piece;
      if (!found.empty()) {
        piece = found.back();
        found.pop_back();
      } else if (!reading || !plan.NextPiece(piece)) {
        reading = false;
        settled.notify_all();
        wake.wait(lock);
        continue;
      }
      ReadAheadPlan::Map(piece);  // here, not on the walk's thread
      lock.unlock();
      ReadAheadPlan::Advise(piece);
      lock.lock();
      plan.Done(piece);
      reading = true;  // what this piece held of the bound may let the next one in
      settled.notify_all();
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
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->plan.Coming(index, std::move(paths));
}

void DataReadAhead::Walking(uint64_t index) {
  if (state_->running == 0) {
    state_->plan.Walking(index);
    while (state_->plan.AdviseNext()) {
    }
    return;
  }
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->plan.Walking(index);
  ReadAheadPlan::Piece piece;
  if (state_->plan.NextPiece(piece)) {
    state_->found.push_back(piece);
    state_->reading = true;
    state_->wake.notify_all();
  }
  // The walk waits for the pieces of its own area being read: a walk that ran ahead
  // of the helpers would fault in the rest of the file in small reads of its own,
  // between the helpers' large ones. A warm area has none and costs no wait.
  state_->settled.wait(lock, [&] { return state_->stop || state_->plan.Settled(index); });
}

}  // namespace vuno::platform
