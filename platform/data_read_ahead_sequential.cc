// Single-tasking programs: the advice for the coming areas is given between areas.
// It only starts the storage; the walk does not wait for what it asked for.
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
