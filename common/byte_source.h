// The narrow read seam of the binary readers: N bytes at an offset. Tests hand in a
// byte vector, cut it short or fail the N-th read; programs use a file.
#pragma once

#include <csignal>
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
  // The same, but a source whose bytes arrive over time (a pipe) hands over what has
  // come, at least one byte before its end, instead of waiting for all `n`: a reader of
  // lines then has each line as soon as it has come. 0 only at the end or on an error.
  virtual size_t ReadSomeAt(uint64_t offset, unsigned char* dst, size_t n) { return ReadAt(offset, dst, n); }
  // How many bytes one read should ask for at least: large where every read costs a
  // system call, small where bytes are only copied out of a map.
  virtual size_t PreferredReadSize() const { return 128 * 1024; }

  // Sources that hold their bytes in memory (a mapped file) hand out views instead of
  // copies: the `n` bytes at `offset` in place, valid until the next call; null when
  // the source does not hold them all.
  virtual bool has_views() const { return false; }
  virtual const unsigned char* View(uint64_t /*offset*/, size_t /*n*/) { return nullptr; }

  // The bytes a source with views holds in place from offset 0 in one piece: the
  // first `length` of them at `bytes`, valid until the next call of View or ReadAt.
  // `lost` turns non-zero once bytes handed out are gone; no byte may be used then.
  struct InPlace {
    static constexpr std::sig_atomic_t kNeverLost = 0;
    const unsigned char* bytes = nullptr;
    uint64_t length = 0;
    const volatile std::sig_atomic_t* lost = &kNeverLost;
  };
  virtual InPlace in_place() const { return {}; }
  // False once the source found that bytes it handed out were gone (a file cut short
  // by another program while it was read): they read as zeros.
  virtual bool intact() const { return true; }
  // How many bytes the source holds now; empty when it cannot tell. Lets a reader tell
  // the end of the data from a read that failed.
  virtual std::optional<uint64_t> Size() { return std::nullopt; }
  // False when the source is known to end before `offset` + `n`: a reader asks before
  // it makes room for a range a damaged header names, which may be gigabytes long.
  bool MayHold(uint64_t offset, uint64_t n) {
    const std::optional<uint64_t> size = Size();
    return !size || (offset <= *size && n <= *size - offset);
  }
};

// Views of a source for readers that look at many small ranges: a range inside the
// bytes the source holds in place costs a comparison, not a call; any other goes to
// View, after which the bytes in place are asked for again.
class InPlaceViews {
 public:
  explicit InPlaceViews(ByteSource& source) : source_(source), in_place_(source.in_place()) {}

  const unsigned char* View(uint64_t offset, size_t n) {
    if (offset <= in_place_.length && n <= in_place_.length - offset && in_place_.bytes != nullptr &&
        *in_place_.lost == 0) {
      return in_place_.bytes + offset;
    }
    const unsigned char* view = source_.View(offset, n);
    in_place_ = source_.in_place();
    return view;
  }

  // Asks for the N bytes at `offset` from memory, when the source holds them in place.
  template <size_t N>
  void Prefetch(uint64_t offset) const {
    if (offset > in_place_.length || N > in_place_.length - offset) return;
    const unsigned char* at = in_place_.bytes + offset;
    for (size_t line = 0; line < N; line += 64) __builtin_prefetch(at + line);
    __builtin_prefetch(at + N - 1);
    // An effect the compiler must keep: GCC takes code that only prefetches for
    // code without effect and drops it, with the condition around it.
    asm volatile("" : : "r"(at));
  }

 private:
  ByteSource& source_;
  ByteSource::InPlace in_place_;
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
