// Recovery of an append whose writer died between linking its frame to the old last
// frame and writing the base header: the one state such a death leaves that other
// software cannot read. It is recognised exactly and completed into the whole message;
// any other damage is left alone. Only for a caller holding the byte-0 lock.
#pragma once

#include "posting/msgbase/squish/base_check.h"
#include "posting/msgbase/squish/base_io.h"

namespace vuno::msgbase {

enum class Completion {
  kNotInterrupted,  // the base is not in that state; nothing was written
  kCompleted,       // the header now counts the frame; a tail past it was cut off
  kReadFailed,      // nothing was written
  kWriteFailed,     // the header write failed; the old header was put back as far as possible
};

// Under the lock: when the old last frame's next link points at end_frame, where a whole
// normal frame lies that links back to it, holds a message with the base's next UMSGID
// and has the index record num_msg pointing at it, writes the header that counts it.
[[nodiscard]] Completion CompleteInterruptedAppend(BaseIo& io);

// Under the lock: ReadBaseState, after completing an interrupted append when the base
// is in that state. A completion that fails leaves the base refused as not sound.
[[nodiscard]] BaseCheck ReadBaseStateUnderLock(BaseIo& io, BaseState* state);

}  // namespace vuno::msgbase
