// The run sequence: the whole of one vuno run from the banner to the exit code.
// It is the only place that decides how the process ends.
#pragma once

#include "run/run_state.h"

namespace vuno::run {

[[noreturn]] void RunProgram(int argc, char** argv, const ProgramParts& parts);

}  // namespace vuno::run
