// Appends one message at the end of a Squish base: frame, index record, link, header,
// in that order, so that a crash at any point leaves a base other software reads or
// the next writer completes (interrupted_append.h). The caller holds the byte-0 lock and
// read `state` under it. A failed write is undone as far as the files allow, leaving
// the base as it was.
#pragma once

#include <array>
#include <cstdint>

#include "posting/msgbase/new_message.h"
#include "posting/msgbase/squish/base_check.h"
#include "posting/msgbase/squish/base_io.h"

namespace vuno::msgbase {

// The base header once the frame at `frame_offset`, ending at `new_end`, is the new
// last message of `state`: counts, uid, chain ends and end_frame moved on, every other
// byte as it was.
[[nodiscard]] std::array<unsigned char, squish::kBaseHeaderSize> AppendedHeader(
    const BaseState& state, uint32_t frame_offset, uint32_t new_end);

[[nodiscard]] AppendResult AppendMessage(BaseIo& io, const BaseState& state,
                                         const NewMessage& message);

}  // namespace vuno::msgbase
