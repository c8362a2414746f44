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
    : slots_(1024),
      seed_(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) |
            1) {}

void WriterList::Tally(std::string_view name) {
  const uint64_t hash = HashName(name, seed_);
  const size_t mask = slots_.size() - 1;
  size_t at = hash & mask;
  for (;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (!slot.used) break;
    if (slot.hash == hash && slot.name_length == name.size() &&
        std::memcmp(slot.name, name.data(), name.size()) == 0) {
      ++slot.msgCount;
      entries_stale_ = true;
      return;
    }
  }
  Slot& slot = slots_[at];
  slot.used = 1;
  slot.hash = hash;
  slot.msgCount = 1;
  slot.name_length = static_cast<uint8_t>(name.size());
  std::memcpy(slot.name, name.data(), name.size());
  order_.push_back(static_cast<uint32_t>(at));
  entries_stale_ = true;
  if (order_.size() * 2 > slots_.size()) Grow();
}

void WriterList::Grow() {
  std::vector<Slot> grown(slots_.size() * 2);
  const size_t mask = grown.size() - 1;
  for (uint32_t& at : order_) {
    const Slot& slot = slots_[at];
    size_t to = slot.hash & mask;
    while (grown[to].used) to = (to + 1) & mask;
    grown[to] = slot;
    at = static_cast<uint32_t>(to);
  }
  slots_.swap(grown);
}

const std::vector<WriterEntry>& WriterList::entries() const {
  if (entries_stale_) {
    entries_.resize(order_.size());
    for (size_t i = 0; i < order_.size(); ++i) {
      const Slot& slot = slots_[order_[i]];
      WriterEntry& entry = entries_[i];
      std::memcpy(entry.name, slot.name, slot.name_length);
      entry.name_length = slot.name_length;
      entry.msgCount = slot.msgCount;
    }
    entries_stale_ = false;
  }
  return entries_;
}

std::vector<WriterEntry>& WriterList::mutable_entries() {
  entries();
  return entries_;
}

}  // namespace vuno::scan
