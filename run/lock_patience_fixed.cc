#include "run/lock_patience.h"

namespace vuno::run {

// Long enough for a run on a large board to end, short enough that a cron run that
// cannot have the board is over before the next one starts.
std::chrono::milliseconds ProgramLockPatience() { return std::chrono::seconds(30); }

}  // namespace vuno::run
