// Appends one message to a *.MSG area: the number is one more than the highest
// present (any letter case, the high-water-mark record included), at least 2; the whole
// file is written and synced under a fresh name first and then linked to "N.msg", so
// no reader ever sees a half-written message, and no file is ever replaced: a name
// that exists makes it try the next number. The format has no lock: a tosser writing
// at the same moment may take the next number first, which the link notices. The
// poster's MSGID serial follows the newest messages' MSGIDs, which the area visits
// from the highest number down.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "posting/msgbase/msg/msg_io.h"
#include "posting/msgbase/new_message.h"
#include "posting/msgbase/newest_message_ids.h"

namespace vuno::msgbase {

// The highest message number among `names`; 0 when none names a message.
[[nodiscard]] uint32_t HighestMessageNumber(const std::vector<std::string>& names);

// The MSGIDs of at most `most` newest messages (highest numbers first) among `names`,
// each file read through `io`; stops at the first message file that cannot be read.
void VisitNewestMsgMessageIds(MsgIo& io, const std::vector<std::string>& names, size_t most,
                              const MessageIdVisitor& visit);

[[nodiscard]] AppendResult AppendMsgMessage(MsgIo& io, const NewMessage& message);

}  // namespace vuno::msgbase
