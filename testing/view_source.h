// A ByteSource over bytes in memory that hands out views, as a mapped file does, so
// tests can check that a walk over views walks exactly like one over copies. Its bytes
// lie in place, as a mapped file's do.
#pragma once

#include "common/byte_source.h"

namespace vuno::testing {

class ViewSource : public MemoryByteSource {
 public:
  using MemoryByteSource::MemoryByteSource;
  bool has_views() const override { return true; }
  const unsigned char* View(uint64_t offset, size_t n) override {
    if (offset > bytes().size() || n > bytes().size() - offset) return nullptr;
    return bytes().data() + offset;
  }
  InPlace in_place() const override { return {.bytes = bytes().data(), .length = bytes().size()}; }
};

}  // namespace vuno::testing
