#include "scan/writer_list.h"

#include <chrono>
#include <cstring>

namespace vuno::scan {

namespace {

// Writer names come from anywhere on the network: a per-run seed keeps anyone from
// choosing names that all land in one slot.
uint64_t HashName(std::string_view name, uint64_t seed) {
  uint64_t h = seed ^ (name.size() * 0x9E3779B97F4A7C15ull);
  size_t i = 0;
  for (; i + 8 <= name.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, name.data() + i, 8);
    h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  uint64_t tail = 0;
  std::memcpy(&tail, name.data() + i, name.size() - i);
  h = (h ^ tail) * 0x94D049BB133111EBull;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 32);
}

}  // namespace

WriterList::WriterList()
    : slots_(1024, 0),
      seed_(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) |
            1) {}

void WriterList::Tally(std::string_view name) {
  const size_t mask = slots_.size() - 1;
  size_t slot = HashName(name, seed_) & mask;
  while (slots_[slot] != 0) {
    WriterEntry& entry = entries_[slots_[slot] - 1];
    if (entry.Name() == name) {
      ++entry.msgCount;
      return;
    }
    slot = (slot + 1) & mask;
  }
  WriterEntry& entry = entries_.emplace_back();
  std::memcpy(entry.name, name.data(), name.size());
  entry.name_length = static_cast<uint8_t>(name.size());
  entry.msgCount = 1;
  slots_[slot] = static_cast<uint32_t>(entries_.size());
  if (entries_.size() * 2 > slots_.size()) Grow();
}

void WriterList::Grow() {
  std::vector<uint32_t> grown(slots_.size() * 2, 0);
  const size_t mask = grown.size() - 1;
  for (size_t i = 0; i < entries_.size(); ++i) {
    size_t slot = HashName(entries_[i].Name(), seed_) & mask;
    while (grown[slot] != 0) slot = (slot + 1) & mask;
    grown[slot] = static_cast<uint32_t>(i + 1);
  }
  slots_.swap(grown);
}

}  // namespace vuno::scan
