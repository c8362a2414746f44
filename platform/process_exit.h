// The one way a vuno program ends: every open output file is flushed and closed,
// then the process ends with the code. Safe to call from any thread; the other
// threads end with the process and cannot write into a file it has closed.
#pragma once

#include "common/exit_code.h"

namespace vuno::platform {

[[noreturn]] void EndProcess(ExitCode code);

// How the run ends when memory runs out in a job of a worker or in the background
// (a tally that cannot grow on a board of millions of writers): set by the run
// sequence before any job starts. The job's stack is unwound first, so no lock it
// held is held when the files are closed. Unset, the process aborts.
using OutOfMemoryEnd = void (*)();
void SetOutOfMemoryEnd(OutOfMemoryEnd end);
[[noreturn]] void EndForWantOfMemory();

}  // namespace vuno::platform
