// The to-name hash of the Squish index, and the field offsets of the base (from
// common/squish_format.h) under the names the layer uses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/squish_format.h"

namespace vuno::msgbase::squish {

using namespace ::vuno::squish;  // the field offsets, shared with the scan

// The index hash of a message header's to-name (without the read bit). `header` points
// at kMsgHeaderSize bytes.
[[nodiscard]] uint32_t ToNameHash(const unsigned char* header);

// The hash field of the index record of a message header: ToNameHash, with the top bit
// set when the attributes carry the read bit.
[[nodiscard]] uint32_t IndexHashOf(const unsigned char* header);

}  // namespace vuno::msgbase::squish
