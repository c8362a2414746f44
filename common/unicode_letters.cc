/*
 * Answers questions about characters by looking them up in constant tables. IsLetter and
 * SmallLetter share one search: find the first entry that starts past the code, then test the
 * entry before it. This needs tables sorted by first code point, without overlaps. BmpLetterBits
 * spreads the letter ranges into a bit map, and CodePageCharacter indexes its tables directly.
 */
#include "common/unicode_letters.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace vuno {

namespace {

struct CodePointRange {
  char32_t first;
  char32_t last;
};

struct SmallFormRun {
  char32_t first;
  char32_t last;
  int32_t distance;  // from the letter to its small form
  int32_t step;      // 2: every other code point of the run, the capitals of pairs
};

#include "common/unicode_tables.inc"

}  // namespace

bool IsLetter(char32_t code) {
  const auto after = std::upper_bound(std::begin(kLetters), std::end(kLetters), code,
                                      [](char32_t c, const CodePointRange& range) { return c < range.first; });
  return after != std::begin(kLetters) && code <= std::prev(after)->last;
}

const std::array<uint64_t, 1024>& BmpLetterBits() {
  static const std::array<uint64_t, 1024> bits = [] {
    std::array<uint64_t, 1024> marked{};
    for (const CodePointRange& range : kLetters) {
      // The bound at 0x10000 keeps the word index at 1023 or less, even for a range that runs past
      // it. U+0041 sets bit 1 of word 1.
      for (char32_t c = range.first; c <= range.last && c < 0x10000; ++c) marked[c / 64] |= uint64_t{1} << (c % 64);
    }
    return marked;
  }();
  return bits;
}

char32_t SmallLetter(char32_t code) {
  const auto after = std::upper_bound(std::begin(kSmallForms), std::end(kSmallForms), code,
                                      [](char32_t c, const SmallFormRun& run) { return c < run.first; });
  if (after == std::begin(kSmallForms)) return code;
  const SmallFormRun& run = *std::prev(after);
  // In a run from U+0100 with step 2, U+0101 leaves remainder 1 and is returned unchanged.
  if (code > run.last || (code - run.first) % static_cast<char32_t>(run.step) != 0) return code;
  // Signed, as the distance can be negative: U+0178 to U+00FF is -121.
  return static_cast<char32_t>(static_cast<int64_t>(code) + run.distance);
}

char32_t CodePageCharacter(Charset charset, unsigned char byte) {
  if (byte < 0x80 || charset == Charset::kLatin1) return byte;
  switch (charset) {
    // The tables hold the upper half only, so byte 0x80 is entry 0.
    case Charset::kCp437: return kCp437Upper[byte - 0x80];
    case Charset::kCp850: return kCp850Upper[byte - 0x80];
    case Charset::kCp866: return kCp866Upper[byte - 0x80];
    case Charset::kLatin1:
    case Charset::kUtf8: break;
  }
  return U'\uFFFD';
}

}  // namespace vuno
