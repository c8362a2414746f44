// The four report operations as the jobs of the run's workers: each writes its own
// log line around the work and turns a failure into its text and exit code.
#pragma once

#include "run/run_state.h"

namespace vuno::run {

inline constexpr size_t kWorkerStackBytes = 4096;

void ReadLocalRosterJob(RunState& state);
void SortWritersJob(RunState& state);
void WriteRankingJob(RunState& state);
void WriteMessageStatisticsJob(RunState& state);

}  // namespace vuno::run
