#include "scan/writer_list.h"

#include <cstring>

#include "scan/name_hash.h"

namespace vuno::scan {

WriterList::WriterList()
    : slots_(1024),
      seed_(RunHashSeed()) {}

void WriterList::Tally(std::string_view name, uint64_t text_bytes) {
  entries_stale_ = true;
  if (pending_.msgCount != 0 && pending_.name_length == name.size() &&
      std::memcmp(pending_.name, name.data(), name.size()) == 0) {
    ++pending_.msgCount;
    pending_.text_bytes += text_bytes;
    return;
  }
  const uint64_t hash = HashName(name, seed_);
  __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
  Settle();
  pending_.hash = hash;
  pending_.msgCount = 1;
  pending_.text_bytes = text_bytes;
  pending_.name_length = static_cast<uint8_t>(name.size());
  if (!name.empty()) std::memcpy(pending_.name, name.data(), name.size());
}

void WriterList::Settle() {
  if (pending_.msgCount == 0) return;
  Add(pending_);
  pending_.msgCount = 0;
}

void WriterList::Add(const Pending& writer) {
  const std::string_view name(writer.name, writer.name_length);
  const size_t mask = slots_.size() - 1;
  size_t at = writer.hash & mask;
  for (;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (!slot.used) break;
    if (slot.hash == writer.hash && slot.name_length == name.size() &&
        std::memcmp(slot.name, name.data(), name.size()) == 0) {
      slot.msgCount += writer.msgCount;
      slot.text_bytes += writer.text_bytes;
      return;
    }
  }
  Slot& slot = slots_[at];
  slot.used = 1;
  slot.hash = writer.hash;
  slot.msgCount = writer.msgCount;
  slot.text_bytes = writer.text_bytes;
  slot.name_length = writer.name_length;
  if (!name.empty()) std::memcpy(slot.name, name.data(), name.size());
  order_.push_back(static_cast<uint32_t>(at));
  if (order_.size() * 2 > slots_.size()) Grow();
}

// The tally is complete when one looks; the writer still in hand joins the table then.
uint64_t WriterList::writerCount() const {
  const_cast<WriterList*>(this)->Settle();
  return order_.size();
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
    const_cast<WriterList*>(this)->Settle();
    entries_.resize(order_.size());
    // Writers met once lie cold in the table: their slots are asked for well ahead.
    constexpr size_t kAhead = 16;
    for (size_t i = 0; i < order_.size(); ++i) {
      if (i + kAhead < order_.size()) __builtin_prefetch(&slots_[order_[i + kAhead]]);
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
