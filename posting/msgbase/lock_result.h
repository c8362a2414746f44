// What asking for a base's writer lock gave, whichever format the base has.
#pragma once

namespace vuno::msgbase {

enum class LockResult {
  kLocked,  // held now (also when it was held already)
  kBusy,    // another writer held the lock for the whole wait
  kFailed,  // the system refused the lock, or the area is closed
};

}  // namespace vuno::msgbase
