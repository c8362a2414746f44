// TextTally: an amount per text of at most `Width` bytes (a receiver's name, a
// subject), summed as the scan meets them. Lookup is an open-address hash table of
// 16-byte slots holding a total, a tag of the hash and the place of the text, which
// is kept once in a packed store. A board's tens of thousands of subjects then take
// a table that stays in the cache, where slots holding the text itself took many
// times the room and had to be zeroed page by page as the table grew.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/large_memory.h"
#include "scan/name_hash.h"

namespace vuno::scan {

// `Total` is what is summed per text: a count, or a struct of counts with +=.
template <size_t Width, typename Total = uint64_t>
class TextTally {
  static_assert(Width < 256, "a text's length is kept in one byte");

 public:
  TextTally() : TextTally(RunHashSeed()) {}
  explicit TextTally(uint64_t seed) : slots_(256), seed_(seed) {}

  // Adds `amount` to the total of `text`, cut to Width bytes.
  void Add(std::string_view text, const Total& amount) { Add(text, Hash(text), amount); }

  // The hash of `text` for the Add that follows; its slot is asked for from memory
  // now, so the caller can do other work (or another lookup) while it comes.
  uint64_t Prefetch(std::string_view text) const {
    const uint64_t hash = Hash(text);
    __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
    return hash;
  }

  // Add with the hash that Prefetch (or Hash) gave for this `text`; it stays valid
  // however the table grows.
  void Add(std::string_view text, uint64_t hash, const Total& amount) {
    text = Cut(text);
    const uint32_t tag = Tag(hash);
    const size_t mask = slots_.size() - 1;
    size_t at = hash & mask;
    for (;; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (slot.place == 0) break;
      if (slot.tag == tag && SameText(TextAt(slot.place), text)) {
        slot.total += amount;
        return;
      }
    }
    Slot& slot = slots_[at];
    slot.total = amount;
    slot.tag = tag;
    slot.place = Store(text);
    if (++size_ * 2 > slots_.size()) Grow();
  }

  uint64_t Hash(std::string_view text) const { return HashName(Cut(text), seed_); }

  size_t size() const { return size_; }

  // Every text with its total, in no particular order; the views live as long as the
  // tally and no Add follows.
  std::vector<std::pair<std::string_view, Total>> Entries() const {
    std::vector<std::pair<std::string_view, Total>> entries;
    entries.reserve(size_);
    for (const Slot& slot : slots_) {
      if (slot.place != 0) entries.emplace_back(TextAt(slot.place), slot.total);
    }
    return entries;
  }

  // The total of `text` (cut to Width bytes); a Total of zeros when it never came.
  Total Find(std::string_view text) const {
    text = Cut(text);
    const uint64_t hash = Hash(text);
    const uint32_t tag = Tag(hash);
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      const Slot& slot = slots_[at];
      if (slot.place == 0) return Total{};
      if (slot.tag == tag && SameText(TextAt(slot.place), text)) return slot.total;
    }
  }

  // Forgets every text, keeping the room, unless the table holds far fewer texts than
  // it has room for: one large area must not make every small one after it zero the
  // large table again.
  void Clear() {
    if (slots_.size() > 4096 && size_ * 16 < slots_.size()) {
      size_t room = 256;
      while (room < size_ * 4) room *= 2;
      std::vector<Slot, platform::LargeAllocator<Slot>>(room).swap(slots_);
    } else {
      std::fill(slots_.begin(), slots_.end(), Slot{});
    }
    store_.clear();
    size_ = 0;
  }

  static std::string_view Cut(std::string_view text) { return text.size() > Width ? text.substr(0, Width) : text; }

 private:
  struct Slot {
    Total total{};
    uint32_t tag = 0;
    // Where the text's length byte lies in the store, plus one; 0 for a free slot.
    // Store keeps the store below 4 GiB (a board would need tens of millions of
    // distinct subjects to come near), and runs out of memory like any table beyond.
    uint32_t place = 0;
  };

  static uint32_t Tag(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }

  std::string_view TextAt(uint32_t place) const {
    const char* at = store_.data() + (place - 1);
    return std::string_view(at + 1, static_cast<unsigned char>(*at));
  }

  uint32_t Store(std::string_view text) {
    if (store_.size() + 1 + text.size() >= UINT32_MAX) throw std::bad_alloc();
    const auto place = static_cast<uint32_t>(store_.size() + 1);
    store_.push_back(static_cast<char>(text.size()));
    store_.insert(store_.end(), text.begin(), text.end());
    return place;
  }

  void Grow() {
    std::vector<Slot, platform::LargeAllocator<Slot>> grown(slots_.size() * 2);
    const size_t mask = grown.size() - 1;
    for (const Slot& slot : slots_) {
      if (slot.place == 0) continue;
      size_t to = HashName(TextAt(slot.place), seed_) & mask;
      while (grown[to].place != 0) to = (to + 1) & mask;
      grown[to] = slot;
    }
    slots_.swap(grown);
  }

  std::vector<Slot, platform::LargeAllocator<Slot>> slots_;
  std::vector<char> store_;
  size_t size_ = 0;
  uint64_t seed_;
};

}  // namespace vuno::scan
