// Whether a Squish base may take a new message at its end: its header and its last
// frame are checked as a writer must before it touches anything. The decoders are pure;
// ReadBaseState does the reads through the BaseIo seam.
#pragma once

#include <array>
#include <cstdint>

#include "posting/msgbase/check_result.h"
#include "posting/msgbase/squish/base_io.h"
#include "posting/msgbase/squish/squish_fields.h"

namespace vuno::msgbase {

// What an append needs to know of a base, read in one go.
struct BaseState {
  std::array<unsigned char, squish::kBaseHeaderSize> header{};  // as on disk
  uint32_t num_msg = 0;
  uint32_t uid = 0;
  uint32_t begin_frame = 0;
  uint32_t last_frame = 0;
  uint32_t end_frame = 0;
  uint64_t data_size = 0;
  uint64_t index_size = 0;
};

// Decodes `header` into `state` and checks it: the library's own open tests, a frame
// header size of 28, end_frame inside the file, empty chain pointers exactly when there
// are no messages, an index with a record for every message.
[[nodiscard]] bool DecodeSoundHeader(const unsigned char* header, uint64_t data_size,
                                     uint64_t index_size, BaseState* state);

// Checks the 28-byte frame header found at the state's last_frame: a normal frame that
// ends the chain, lies wholly before end_frame and links back as the count requires.
[[nodiscard]] bool LastFrameIsSound(const BaseState& state, const unsigned char* frame_header);

// True when one more message fits: a UMSGID left to give and the count below the limit
// other Squish software accepts.
[[nodiscard]] bool HasRoomForOneMore(const BaseState& state);

// Reads both file sizes and the header and checks them as DecodeSoundHeader does; the
// last frame is not read.
[[nodiscard]] BaseCheck ReadSoundHeader(BaseIo& io, BaseState* state);

// Reads the header, both file sizes and the last frame, and checks them.
[[nodiscard]] BaseCheck ReadBaseState(BaseIo& io, BaseState* state);

}  // namespace vuno::msgbase
