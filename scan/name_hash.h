// The hash and the comparison of the scan's text tables. Names and subjects come
// from anywhere on the network: a per-run seed keeps anyone from choosing texts that
// all land in one slot. Both read a text in loads of 8 bytes, the last one (or a pair
// of 4-byte loads, for a short text) overlapping the ones before, so a text of any
// length costs no call and no loop byte by byte.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vuno::scan {

namespace text_words {

inline uint64_t Load64(const char* at) {
  uint64_t word;
  std::memcpy(&word, at, 8);
  return word;
}

inline uint64_t Load32(const char* at) {
  uint32_t word;
  std::memcpy(&word, at, 4);
  return word;
}

// The bytes of a text of 1 to 7 bytes as one number: equal texts give equal numbers.
inline uint64_t ShortWord(const char* at, size_t n) {
  if (n >= 4) return Load32(at) | Load32(at + n - 4) << 32;
  // Bytes 0, n/2 and n-1 are every byte of a text of up to 3.
  return static_cast<uint64_t>(static_cast<unsigned char>(at[0])) |
         static_cast<uint64_t>(static_cast<unsigned char>(at[n / 2])) << 8 |
         static_cast<uint64_t>(static_cast<unsigned char>(at[n - 1])) << 16;
}

}  // namespace text_words

inline uint64_t HashName(std::string_view name, uint64_t seed) {
  using text_words::Load64;
  const size_t n = name.size();
  const char* at = name.data();
  uint64_t h = seed ^ (n * 0x9E3779B97F4A7C15ull);
  const auto mix = [&h](uint64_t word) {
    h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  };
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8) mix(Load64(at + i));
    mix(Load64(at + n - 8));
  } else if (n > 0) {  // an empty view may hold no pointer at all
    mix(text_words::ShortWord(at, n));
  }
  h *= 0x94D049BB133111EBull;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 32);
}

inline bool SameText(std::string_view a, std::string_view b) {
  using text_words::Load64;
  const size_t n = a.size();
  if (n != b.size()) return false;
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8) {
      if (Load64(a.data() + i) != Load64(b.data() + i)) return false;
    }
    return Load64(a.data() + n - 8) == Load64(b.data() + n - 8);
  }
  return n == 0 || text_words::ShortWord(a.data(), n) == text_words::ShortWord(b.data(), n);
}

inline uint64_t RunHashSeed() {
  return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) | 1;
}

}  // namespace vuno::scan
