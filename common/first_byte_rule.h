// FirstByteRule: whether a writer's from-name counts under its own name or as the one
// nameless writer, by the bytes it begins with. The rule is decided once per run, per
// first byte, so the scan pays one table lookup per newer message; only a name that
// begins with a UTF-8 sequence has it decoded.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/charset.h"

namespace vuno {

class FirstByteRule {
 public:
  // Without a character set: the printable bytes 0x20 to 0x7E alone.
  FirstByteRule() : FirstByteRule(std::nullopt) {}
  // With one, also a first byte of 0x80 or above that is a letter in it; under UTF-8,
  // a name that begins with a whole, well-formed UTF-8 sequence of a letter.
  explicit FirstByteRule(std::optional<Charset> charset);

  // `name` is the name's bytes, `length` of them readable; a NUL ends the name (a
  // NUL is never part of a sequence, so the whole field may be passed).
  bool CountsUnderOwnName(const unsigned char* name, size_t length) const {
    if (length == 0) return false;
    const uint8_t kind = kinds_[name[0]];
    return kind == kOwn || (kind == kSequence && BeginsWithLetter(name, length));
  }

 private:
  enum : uint8_t { kNoName, kOwn, kSequence };
  bool BeginsWithLetter(const unsigned char* name, size_t length) const;

  std::array<uint8_t, 256> kinds_;
  const std::array<uint64_t, 1024>* bmp_letters_ = nullptr;  // under UTF-8 only
};

}  // namespace vuno
