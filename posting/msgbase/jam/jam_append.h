// Appends one message at the end of a JAM base: text to the .JDT, header to the .JHR,
// index record to the .JDX, then the fixed header, each synced in that order, so that a
// crash at any point leaves a base other software reads: at worst an unreferenced text
// at the end of the .JDT, a header no index record points at, or a header cut short at
// the end of the .JHR, which the next append cuts off before it writes. The caller
// holds the lock and read `state` under it. A failed write is undone as far as the
// files allow, leaving the base byte for byte as it was.
#pragma once

#include "posting/msgbase/jam/jam_check.h"
#include "posting/msgbase/jam/jam_io.h"
#include "posting/msgbase/new_message.h"

namespace vuno::msgbase {

[[nodiscard]] AppendResult AppendJamMessage(JamIo& io, const JamState& state, const NewMessage& message);

}  // namespace vuno::msgbase
