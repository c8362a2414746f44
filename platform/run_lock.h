// One run at a time on a board: an exclusive lock on the working directory (flock on
// the directory itself, so nothing is created and a read-only board can be locked
// too), taken before the configuration is read and held until the process ends.
// Other programs of the board can keep vuno away the same way, e.g. with flock(1)
// on the board's directory.
#pragma once

#include <chrono>

namespace vuno::platform {

enum class RunLock {
  kHeld,      // this process holds the lock until it ends
  kBusy,      // another process held it for the whole wait
  kNotHeld,   // the directory cannot be locked at all (no lock there): the run goes on
};

// Tries to lock the working directory, retrying until `patience` has passed.
RunLock LockWorkingDirectory(std::chrono::milliseconds patience);

}  // namespace vuno::platform
