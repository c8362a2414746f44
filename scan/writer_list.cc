#include "scan/writer_list.h"

#include <cstring>

#include "scan/name_hash.h"

namespace vuno::scan {

WriterList::WriterList()
    : slots_(1024),
      seed_(RunHashSeed()) {}

void WriterList::Tally(std::string_view name, uint64_t text_bytes) {
  const uint64_t hash = HashName(name, seed_);
  const size_t mask = slots_.size() - 1;
  size_t at = hash & mask;
  for (;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (!slot.used) break;
    if (slot.hash == hash && slot.name_length == name.size() &&
        std::memcmp(slot.name, name.data(), name.size()) == 0) {
      ++slot.msgCount;
      slot.text_bytes += text_bytes;
      entries_stale_ = true;
      return;
    }
  }
  Slot& slot = slots_[at];
  slot.used = 1;
  slot.hash = hash;
  slot.msgCount = 1;
  slot.text_bytes = text_bytes;
  slot.name_length = static_cast<uint8_t>(name.size());
  std::memcpy(slot.name, name.data(), name.size());
  order_.push_back(static_cast<uint32_t>(at));
  entries_stale_ = true;
  if (order_.size() * 2 > slots_.size()) Grow();
}

void WriterList::Grow() {
  std::vector<Slot, platform::LargeAllocator<Slot>> grown(slots_.size() * 2);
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
      entry.text_bytes = slot.text_bytes;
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
