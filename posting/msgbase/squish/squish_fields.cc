// The to-name hash of the Squish index.
#include "posting/msgbase/squish/squish_fields.h"

#include "common/le_bytes.h"

namespace vuno::msgbase::squish {

uint32_t ToNameHash(const unsigned char* header) {
  // Other Squish software hashes the to field as a C string, so a name that fills all
  // 36 bytes runs on into the subject behind it; the same bytes give the same hash here.
  // Folding touches 'A'..'Z' only, as the C library's tolower does in the C locale.
  uint32_t h = 0;
  for (size_t i = kMsgTo; i < kMsgHeaderSize && header[i] != 0; ++i) {
    uint32_t c = header[i];
    if (c >= 'A' && c <= 'Z') c += 0x20;
    h = (h << 4) + c;
    const uint32_t g = h & 0xF0000000u;
    if (g != 0) h |= (g >> 24) | g;
  }
  return h & 0x7FFFFFFFu;
}

uint32_t IndexHashOf(const unsigned char* header) {
  const uint32_t hash = ToNameHash(header);
  return (LoadLe32(header + kMsgAttr) & kAttrRead) != 0 ? hash | kIndexHashReadBit : hash;
}

}  // namespace vuno::msgbase::squish
