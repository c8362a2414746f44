/*
 * Reads from a byte vector, refusing offsets at or past its end first so the remaining length
 * never wraps.
 */
#include "common/byte_source.h"

#include <algorithm>
#include <cstring>

namespace vuno {

size_t MemoryByteSource::ReadAt(uint64_t offset, unsigned char* dst, size_t n) {
  if (offset >= bytes_.size()) return 0;
  const size_t got = std::min<uint64_t>(n, bytes_.size() - offset);
  std::memcpy(dst, bytes_.data() + offset, got);
  return got;
}

}  // namespace vuno
