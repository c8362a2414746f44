// Completing the appends of JAM writers that died after their header was on disk and
// before its index record was: such a header holds a whole message no reader of the
// index sees, and the next append would give its own message the same number. Under
// the lock, before the new message, each one whose text lies wholly inside the text
// file (and before the text of any header after it), which is not deleted and which
// carries the number its index record gives it, gets that record and is counted; any
// other is left as it is.
#pragma once

#include "posting/msgbase/check_result.h"
#include "posting/msgbase/jam/jam_check.h"
#include "posting/msgbase/jam/jam_io.h"

namespace vuno::msgbase {

enum class OrphanCompletion {
  kNone,         // no such header; nothing was written
  kCompleted,    // index records written, then the fixed header counting them
  kReadFailed,   // nothing was written
  kWriteFailed,  // a write failed; index and fixed header were put back as far as possible
};

// Under the lock, over `state` as ReadJamState left it.
[[nodiscard]] OrphanCompletion CompleteUnindexedHeaders(JamIo& io, const JamState& state);

// Under the lock: ReadJamState, after completing such headers. A completion that fails
// leaves the base refused as not sound, as the append would fail as well.
[[nodiscard]] BaseCheck ReadJamStateUnderLock(JamIo& io, JamState* state);

}  // namespace vuno::msgbase
