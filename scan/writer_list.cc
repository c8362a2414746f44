#include "scan/writer_list.h"

#include <bit>
#include <cstring>

#include "scan/name_hash.h"
#include "scan/squish/squish_walk.h"

namespace vuno::scan {

WriterList::WriterList()
    : slots_(1024),
      seed_(RunHashSeed()) {}

uint64_t WriterList::Tally(std::string_view name, uint64_t text_bytes) {
  // Whole words straight from the name, the last one put together in a register: a
  // key stored byte by byte and read back as words waits for the stores each time.
  const size_t length = std::min(name.size(), kNameBytes);
  Key key;
  size_t at = 0;
  for (size_t word = 0; word < 5; ++word, at += 8) {
    if (at + 8 <= length) {
      std::memcpy(&key.words[word], name.data() + at, 8);
      continue;
    }
    uint64_t w = 0;
    for (size_t i = at; i < length; ++i) {
      const uint64_t byte = static_cast<unsigned char>(name[i]);
      w |= std::endian::native == std::endian::little ? byte << (8 * (i - at)) : byte << (56 - 8 * (i - at));
    }
    key.words[word] = w;
  }
  return Tally(key, length, text_bytes);
}

uint64_t WriterList::TallyFromName(std::string_view name, uint64_t text_bytes) {
  return Tally(TalliedName(name, first_byte_), text_bytes);
}

uint64_t WriterList::TallyField(const unsigned char* field, uint64_t text_bytes) {
  if (!first_byte_.CountsUnderOwnName(field, kNameBytes)) return Tally(kNoName, text_bytes);
  if constexpr (std::endian::native != std::endian::little) {
    const void* nul = std::memchr(field, 0, kNameBytes);
    return Tally(std::string_view(reinterpret_cast<const char*>(field),
                                  nul == nullptr ? kNameBytes : static_cast<size_t>(static_cast<const unsigned char*>(nul) - field)),
                 text_bytes);
  }
  static_assert(kNameBytes == 36, "the field is read as four words and a half");
  Key key;
  std::memcpy(key.words, field, 32);
  uint32_t last = 0;
  std::memcpy(&last, field + 32, 4);
  key.words[4] = last;  // its upper half is zero, so a zero byte is always found
  for (size_t word = 0;; ++word) {
    // The lowest flagged byte is the word's first zero byte; bytes after it may be
    // flagged wrongly, never one before.
    const uint64_t w = key.words[word];
    const uint64_t zeros = (w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull;
    if (zeros != 0) {
      const int bytes = std::countr_zero(zeros) / 8;
      key.words[word] &= bytes == 0 ? 0 : ~0ull >> (64 - 8 * bytes);
      for (size_t rest = word + 1; rest < 5; ++rest) key.words[rest] = 0;
      return Tally(key, word * 8 + static_cast<size_t>(bytes), text_bytes);
    }
  }
}

uint64_t WriterList::Hash(const Key& key) const {
  uint64_t h = seed_;
  for (const uint64_t word : key.words) {
    h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  h *= 0x94D049BB133111EBull;
  return h ^ (h >> 29);
}

uint64_t WriterList::Tally(const Key& key, size_t length, uint64_t text_bytes) {
  entries_stale_ = true;
  const uint64_t ticket = tickets_++;
  if (pending_.msgCount != 0 && pending_.name_length == length && pending_.key == key) {
    ++pending_.msgCount;
    pending_.text_bytes += text_bytes;
    return ticket;
  }
  const uint64_t hash = Hash(key);
  __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
  Settle();
  pending_.key = key;
  pending_.hash = hash;
  pending_.first_ticket = ticket;
  pending_.msgCount = 1;
  pending_.text_bytes = text_bytes;
  pending_.name_length = static_cast<uint8_t>(length);
  return ticket;
}

void WriterList::Settle() {
  if (pending_.msgCount == 0) return;
  Add(pending_);
  pending_.msgCount = 0;
}

void WriterList::Add(const Pending& writer) {
  const size_t mask = slots_.size() - 1;
  size_t at = writer.hash & mask;
  for (;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.msgCount == 0) break;
    if (slot.name_length == writer.name_length && slot.key == writer.key) {
      slot.msgCount += writer.msgCount;
      slot.text_bytes += writer.text_bytes;
      if (keep_runs_) runs_.push_back({writer.first_ticket, slot.order});
      return;
    }
  }
  Slot& slot = slots_[at];
  slot.key = writer.key;
  slot.msgCount = writer.msgCount;
  slot.text_bytes = writer.text_bytes;
  slot.name_length = writer.name_length;
  slot.order = static_cast<uint32_t>(order_.size());
  if (keep_runs_) runs_.push_back({writer.first_ticket, slot.order});
  order_.push_back(static_cast<uint32_t>(at));
  if (order_.size() * 2 > slots_.size()) Grow();
}

// The old table is read from start to end, not in first-met order: the reads then
// run ahead of the walk through memory, instead of missing the cache at every writer.
void WriterList::Grow() {
  std::vector<Slot, platform::LargeAllocator<Slot>> grown(slots_.size() * 2);
  const size_t mask = grown.size() - 1;
  for (const Slot& slot : slots_) {
    if (slot.msgCount == 0) continue;
    size_t to = Hash(slot.key) & mask;
    while (grown[to].msgCount != 0) to = (to + 1) & mask;
    grown[to] = slot;
    order_[slot.order] = static_cast<uint32_t>(to);
  }
  slots_.swap(grown);
}

// Writers met once lie cold in the table: the slots of the writers met later are
// asked for well ahead of the one filled.
void WriterList::Fill(WriterEntry& entry, size_t index) const {
  constexpr size_t kAhead = 16;
  if (index + kAhead < order_.size()) __builtin_prefetch(&slots_[order_[index + kAhead]]);
  const Slot& slot = slots_[order_[index]];
  std::memcpy(entry.name, slot.key.words, kNameBytes);
  entry.name_length = slot.name_length;
  entry.order = static_cast<uint32_t>(index);
  entry.msgCount = slot.msgCount;
  entry.text_bytes = slot.text_bytes;
}

// The tally is complete when one looks; the writer still in hand joins the table then.
uint64_t WriterList::writerCount() const {
  const_cast<WriterList*>(this)->Settle();
  return order_.size();
}

const std::vector<WriterEntry>& WriterList::entries() const {
  if (entries_stale_) {
    const_cast<WriterList*>(this)->Settle();
    entries_.resize(order_.size());
    for (size_t i = 0; i < order_.size(); ++i) Fill(entries_[i], i);
    entries_stale_ = false;
  }
  return entries_;
}

std::vector<WriterEntry>& WriterList::mutable_entries() {
  entries();
  return entries_;
}

}  // namespace vuno::scan
