// A ByteSource over bytes in memory whose N-th read fails, as a disk could; the
// reads before and after it succeed. N = 0 never fails, and counts the reads and
// the most bytes one of them asked for.
#pragma once

#include <algorithm>

#include "common/byte_source.h"
#include "testing/bytes.h"

namespace vuno::testing {

class FailingSource : public ByteSource {
 public:
  FailingSource(Bytes bytes, int failing_read) : bytes_(std::move(bytes)), failing_read_(failing_read) {}
  size_t ReadAt(uint64_t offset, unsigned char* dst, size_t n) override {
    largest_read_ = std::max(largest_read_, n);
    if (++reads_ == failing_read_) return 0;
    return bytes_.ReadAt(offset, dst, n);
  }
  std::optional<uint64_t> Size() override { return bytes_.Size(); }
  int reads() const { return reads_; }
  size_t largest_read() const { return largest_read_; }

 private:
  MemoryByteSource bytes_;
  int failing_read_;
  int reads_ = 0;
  size_t largest_read_ = 0;
};

}  // namespace vuno::testing
