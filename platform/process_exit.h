// The one way a vuno program ends: every open output file is flushed and closed,
// then the process ends with the code. Safe to call from any thread; the other
// threads end with the process and cannot write into a file it has closed.
#pragma once

#include "common/exit_code.h"

namespace vuno::platform {

[[noreturn]] void EndProcess(ExitCode code);

}  // namespace vuno::platform
