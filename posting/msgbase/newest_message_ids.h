// The MSGIDs of the newest messages of a base, newest first, read under the lock so a
// poster can give its new message a serial that none before it from the same address
// has. Each reader stops at the first message it cannot read whole; what it passed up to
// there stands.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "posting/msgbase/squish/base_check.h"
#include "posting/msgbase/squish/base_io.h"
#include "posting/msgbase/jam/jam_check.h"
#include "posting/msgbase/jam/jam_io.h"

namespace vuno::msgbase {

// Returns true to stop.
using MessageIdVisitor = std::function<bool(std::string_view msgid)>;

// Squish: from the last frame back along the chain, at most `most` messages; the MSGID
// line of each one's control information.
void VisitNewestSquishMessageIds(BaseIo& io, const BaseState& state, size_t most, const MessageIdVisitor& visit);

// JAM: from the last index record back, at most `most` records; the MSGID subfield of
// each header they point at.
void VisitNewestJamMessageIds(JamIo& io, const JamState& state, size_t most, const MessageIdVisitor& visit);

}  // namespace vuno::msgbase
