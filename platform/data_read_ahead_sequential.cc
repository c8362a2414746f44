// Single-tasking programs: the pieces of the coming areas are read between areas,
// up to the bound, so that most areas find their data file in the cache.
#include "platform/data_read_ahead.h"

namespace vuno::platform {

struct DataReadAhead::State {
  ReadAheadPlan plan{ReadAheadPlan::DefaultBound()};
};

DataReadAhead::DataReadAhead() : state_(std::make_unique<State>()) {}
DataReadAhead::~DataReadAhead() = default;

size_t DataReadAhead::areas_wanted() const { return ReadAheadPlan::kAreasAhead; }

void DataReadAhead::Coming(uint64_t index, std::vector<std::string> paths) {
  state_->plan.Coming(index, std::move(paths));
}

void DataReadAhead::Walking(uint64_t index) {
  state_->plan.Walking(index);
  while (state_->plan.AdviseNext()) {
  }
}

}  // namespace vuno::platform
