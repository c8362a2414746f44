// What a program links to be one of the four: program_threaded.cc (workers on
// threads, posting) or program_sequential.cc (one thread, no posting).
#pragma once

#include "run/run_state.h"

namespace vuno::run {

// Null in the single-tasking programs.
PostingStep ProgramPostingStep();

}  // namespace vuno::run
