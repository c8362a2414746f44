// How long a run waits for another run on the same board to end. The programs link
// lock_patience_fixed.cc; the end-to-end tests' own builds of them link
// lock_patience_from_environment.cc, so the wait can be tried in a moment.
#pragma once

#include <chrono>

namespace vuno::run {

std::chrono::milliseconds ProgramLockPatience();

}  // namespace vuno::run
