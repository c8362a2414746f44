// Appends one message at the end of a Squish base: frame, index record, link, header,
// in that order, so that a crash at any point leaves a base other software reads. The
// caller holds the byte-0 lock and read `state` under it. A failed write is undone as
// far as the files allow, leaving the base as it was.
#pragma once

#include <cstdint>
#include <span>

#include "posting/msgbase/base_check.h"
#include "posting/msgbase/base_io.h"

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

[[nodiscard]] AppendResult AppendMessage(BaseIo& io, const BaseState& state,
                                         const NewMessage& message);

}  // namespace vuno::msgbase
