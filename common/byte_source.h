// The narrow read seam of the binary readers: N bytes at an offset. Tests hand in a
// byte vector, cut it short or fail the N-th read; programs use a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vuno {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Copies up to `n` bytes from `offset` into `dst`. Returns the number of bytes
  // delivered: fewer than `n` at the end of the data or on a read error.
  virtual size_t ReadAt(uint64_t offset, unsigned char* dst, size_t n) = 0;
};

// A ByteSource over bytes held in memory.
class MemoryByteSource : public ByteSource {
 public:
  explicit MemoryByteSource(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}
  size_t ReadAt(uint64_t offset, unsigned char* dst, size_t n) override;
  const std::vector<unsigned char>& bytes() const { return bytes_; }

 private:
  std::vector<unsigned char> bytes_;
};

}  // namespace vuno
