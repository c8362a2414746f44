// The index hash: a shift-and-add hash with the top nibble folded back by OR (not the
// XOR of the textbook hash it resembles). Kept apart from the product's hash on purpose.
#include "testing/squish_layout.h"

namespace vuno::testing::squish {

uint32_t SquishHash(std::string_view name) {
  uint32_t h = 0;
  for (char ch : name) {
    // Bytes >= 0x80 must not sign-extend: the hash is over unsigned bytes.
    uint32_t c = static_cast<unsigned char>(ch);
    if (c == 0) break;
    if (c >= 'A' && c <= 'Z') c += 0x20;
    h = (h << 4) + c;
    const uint32_t g = h & 0xF0000000u;
    if (g != 0) {
      h |= g >> 24;
      h |= g;
    }
  }
  return h & 0x7FFFFFFFu;
}

uint32_t SquishHashOfToField(const unsigned char* header) {
  const char* start = reinterpret_cast<const char*>(header + kMsgTo);
  return SquishHash(std::string_view(start, kMsgHeaderSize - kMsgTo));
}

}  // namespace vuno::testing::squish
