// The message a poster hands over, whichever format the area has: the 238-byte header
// in the Squish form, the control lines and the text; and what became of its append.
// Each format's writer stores it as that format keeps a message.
#pragma once

#include <span>

#include "common/squish_format.h"

namespace vuno::msgbase {

struct NewMessage {
  std::span<const unsigned char, squish::kMsgHeaderSize> header;  // as handed over
  std::span<const unsigned char> control;  // stored exactly, clen = its size
  std::span<const unsigned char> text;     // stored exactly
};

enum class AppendResult {
  kAppended,
  kNotFlushed,  // in the base, but the system did not confirm it reached the disk
  kNoRoom,      // no UMSGID or message number left, or the file would pass 4 GiB
  kFailed,      // a read or write failed; the base was put back as it was
};

}  // namespace vuno::msgbase
