// The hash of the scan's name tables. Names and subjects come from anywhere on the
// network: a per-run seed keeps anyone from choosing texts that all land in one slot.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vuno::scan {

inline uint64_t HashName(std::string_view name, uint64_t seed) {
  uint64_t h = seed ^ (name.size() * 0x9E3779B97F4A7C15ull);
  size_t i = 0;
  for (; i + 8 <= name.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, name.data() + i, 8);
    h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  uint64_t tail = 0;
  // An empty view may hold no pointer at all, which memcpy must not be given.
  if (i < name.size()) std::memcpy(&tail, name.data() + i, name.size() - i);
  h = (h ^ tail) * 0x94D049BB133111EBull;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 32);
}

inline uint64_t RunHashSeed() {
  return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) | 1;
}

}  // namespace vuno::scan
