// TextTally: an amount per text of at most `Width` bytes (a receiver's name, a
// subject, a writer's name), summed as the scan meets them. Lookup is an open-address
// hash table with the text in its slot, so one lookup touches one place in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "scan/name_hash.h"

namespace vuno::scan {

template <size_t Width>
class TextTally {
 public:
  TextTally() : slots_(256), seed_(RunHashSeed()) {}

  // Adds `amount` to the total of `text`, cut to Width bytes.
  void Add(std::string_view text, uint64_t amount) {
    if (text.size() > Width) text = text.substr(0, Width);
    const uint64_t hash = HashName(text, seed_);
    const size_t mask = slots_.size() - 1;
    size_t at = hash & mask;
    for (;; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (!slot.used) break;
      if (slot.hash == hash && slot.length == text.size() &&
          std::memcmp(slot.text, text.data(), text.size()) == 0) {
        slot.total += amount;
        return;
      }
    }
    Slot& slot = slots_[at];
    slot.used = true;
    slot.hash = hash;
    slot.total = amount;
    slot.length = static_cast<uint8_t>(text.size());
    std::memcpy(slot.text, text.data(), text.size());
    if (++size_ * 2 > slots_.size()) Grow();
  }

  size_t size() const { return size_; }

  // Every text with its total, in no particular order; the views live as long as the
  // tally and no Add follows.
  std::vector<std::pair<std::string_view, uint64_t>> Entries() const {
    std::vector<std::pair<std::string_view, uint64_t>> entries;
    entries.reserve(size_);
    for (const Slot& slot : slots_) {
      if (slot.used) entries.emplace_back(std::string_view(slot.text, slot.length), slot.total);
    }
    return entries;
  }

 private:
  struct Slot {
    uint64_t hash = 0;
    uint64_t total = 0;
    bool used = false;
    uint8_t length = 0;
    char text[Width];
  };

  void Grow() {
    std::vector<Slot> grown(slots_.size() * 2);
    const size_t mask = grown.size() - 1;
    for (const Slot& slot : slots_) {
      if (!slot.used) continue;
      size_t to = slot.hash & mask;
      while (grown[to].used) to = (to + 1) & mask;
      grown[to] = slot;
    }
    slots_.swap(grown);
  }

  std::vector<Slot> slots_;
  size_t size_ = 0;
  uint64_t seed_;
};

}  // namespace vuno::scan
