// Threaded programs: a helper thread follows the plan while the walk runs. The walk
// only hands it what it hears, under a lock held for a moment; the helper alone
// touches the plan and its files. Without a thread the advice is given between
// areas, as in the single-tasking programs.
#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <utility>

#include "platform/data_read_ahead.h"

namespace vuno::platform {

struct DataReadAhead::State {
  std::mutex mutex;
  std::condition_variable wake;
  std::vector<std::pair<uint64_t, std::vector<std::string>>> coming;  // not yet in the plan
  uint64_t walking = 0;
  bool news = false;
  bool stop = false;

  ReadAheadPlan plan{ReadAheadPlan::DefaultBound()};
  pthread_t thread{};
  bool running = false;

  void Run() {
    bool more = false;  // the plan had more to ask for at its last step
    for (;;) {
      std::vector<std::pair<uint64_t, std::vector<std::string>>> heard;
      uint64_t walking_now;
      {
        std::unique_lock<std::mutex> lock(mutex);
        if (!more) wake.wait(lock, [this] { return stop || news; });
        if (stop) return;
        heard.swap(coming);
        walking_now = walking;
        news = false;
      }
      for (auto& [index, paths] : heard) plan.Coming(index, std::move(paths));
      plan.Walking(walking_now);
      more = plan.AdviseNext();
    }
  }

  static void* Start(void* state) {
    static_cast<State*>(state)->Run();
    return nullptr;
  }
};

DataReadAhead::DataReadAhead() : state_(std::make_unique<State>()) {
  state_->running = ::pthread_create(&state_->thread, nullptr, State::Start, state_.get()) == 0;
}

DataReadAhead::~DataReadAhead() {
  if (!state_->running) return;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stop = true;
  }
  state_->wake.notify_one();
  ::pthread_join(state_->thread, nullptr);
}

size_t DataReadAhead::areas_wanted() const { return ReadAheadPlan::kAreasAhead; }

void DataReadAhead::Coming(uint64_t index, std::vector<std::string> paths) {
  if (!state_->running) {
    state_->plan.Coming(index, std::move(paths));
    return;
  }
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->coming.emplace_back(index, std::move(paths));
    state_->news = true;
  }
  state_->wake.notify_one();
}

void DataReadAhead::Walking(uint64_t index) {
  if (!state_->running) {
    state_->plan.Walking(index);
    while (state_->plan.AdviseNext()) {
    }
    return;
  }
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->walking = index;
    state_->news = true;
  }
  state_->wake.notify_one();
}

}  // namespace vuno::platform
