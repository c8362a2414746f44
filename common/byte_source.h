// The narrow read seam of the binary readers: N bytes at an offset. Tests hand in a
// byte vector, cut it short or fail the N-th read; programs use a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vuno {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Copies up to `n` bytes from `offset` into `dst`. Returns the number of bytes
  // delivered: fewer than `n` at the end of the data or on a read error.
  virtual size_t ReadAt(uint64_t offset, unsigned char* dst, size_t n) = 0;
  // How many bytes one read should ask for at least: large where every read costs a
  // system call, small where bytes are only copied out of a map.
  virtual size_t PreferredReadSize() const { return 128 * 1024; }

  // Sources that hold their bytes in memory (a mapped file) hand out views instead of
  // copies: the `n` bytes at `offset` in place, valid until the next call; null when
  // the source does not hold them all.
  virtual bool has_views() const { return false; }
  virtual const unsigned char* View(uint64_t /*offset*/, size_t /*n*/) { return nullptr; }
  // A hint that the bytes at `offset` are wanted soon.
  virtual void Prefetch(uint64_t /*offset*/, size_t /*n*/) {}
  // False once the source found that bytes it handed out were gone (a file cut short
  // by another program while it was read): they read as zeros.
  virtual bool intact() const { return true; }
  // How many bytes the source holds now; empty when it cannot tell. Lets a reader tell
  // the end of the data from a read that failed.
  virtual std::optional<uint64_t> Size() { return std::nullopt; }
};

// A ByteSource over bytes held in memory.
class MemoryByteSource : public ByteSource {
 public:
  explicit MemoryByteSource(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}
  size_t ReadAt(uint64_t offset, unsigned char* dst, size_t n) override;
  std::optional<uint64_t> Size() override { return bytes_.size(); }
  const std::vector<unsigned char>& bytes() const { return bytes_; }

 private:
  std::vector<unsigned char> bytes_;
};

}  // namespace vuno
