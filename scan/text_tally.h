// TextTally: an amount per text of at most `Width` bytes (a receiver's name, a
// subject, a writer's name), summed as the scan meets them. Lookup is an open-address
// hash table with the text in its slot, so one lookup touches one place in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/large_memory.h"
#include "scan/name_hash.h"

namespace vuno::scan {

template <size_t Width>
class TextTally {
 public:
  TextTally() : TextTally(RunHashSeed()) {}
  // Tables of one seed give a text the same hash, so AddAll need not hash again.
  explicit TextTally(uint64_t seed) : slots_(256), seed_(seed) {}

  // Adds `amount` to the total of `text`, cut to Width bytes. Texts often come
  // again straight away (a thread's subject, "All"): that costs no hash.
  void Add(std::string_view text, uint64_t amount) {
    text = Cut(text);
    const Slot& last = slots_[last_];
    if (last.used && last.length == text.size() && std::memcmp(last.text, text.data(), text.size()) == 0) {
      slots_[last_].total += amount;
      return;
    }
    Add(text, HashName(text, seed_), amount);
  }

  // The hash of `text` for the Add that follows; its slot is asked for from memory
  // now, so the caller can do other work (or another lookup) while it comes.
  uint64_t Prefetch(std::string_view text) const {
    const uint64_t hash = HashName(Cut(text), seed_);
    __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
    return hash;
  }

  // Add with the hash that Prefetch gave for this `text` (it stays valid however the
  // table grows).
  void Add(std::string_view text, uint64_t hash, uint64_t amount) {
    text = Cut(text);
    const size_t mask = slots_.size() - 1;
    size_t at = hash & mask;
    for (;; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (!slot.used) break;
      if (slot.hash == hash && slot.length == text.size() &&
          std::memcmp(slot.text, text.data(), text.size()) == 0) {
        slot.total += amount;
        last_ = at;
        return;
      }
    }
    last_ = at;
    Slot& slot = slots_[at];
    slot.used = true;
    slot.hash = hash;
    slot.total = amount;
    slot.length = static_cast<uint8_t>(text.size());
    std::memcpy(slot.text, text.data(), text.size());
    if (++size_ * 2 > slots_.size()) Grow();
  }

  size_t size() const { return size_; }

  // Forgets every text, keeping the room the table has grown to.
  void Clear() {
    if (size_ == 0) return;
    for (Slot& slot : slots_) slot.used = false;
    size_ = 0;
    last_ = 0;
  }

  // Adds every total of `other`, a table of the same seed, to this one. The slots of
  // texts a few places ahead are asked for early, so the lookups overlap.
  void AddAll(const TextTally& other) {
    constexpr size_t kAhead = 8;
    const auto& from = other.slots_;
    size_t ahead = 0;
    for (size_t i = 0; i < from.size(); ++i) {
      for (ahead = std::max(ahead, i); ahead < from.size() && ahead < i + kAhead; ++ahead) {
        if (from[ahead].used) __builtin_prefetch(&slots_[from[ahead].hash & (slots_.size() - 1)]);
      }
      const Slot& slot = from[i];
      if (slot.used) Add(std::string_view(slot.text, slot.length), slot.hash, slot.total);
    }
  }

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

  static std::string_view Cut(std::string_view text) { return text.size() > Width ? text.substr(0, Width) : text; }

  void Grow() {
    std::vector<Slot, platform::LargeAllocator<Slot>> grown(slots_.size() * 2);
    const size_t mask = grown.size() - 1;
    for (const Slot& slot : slots_) {
      if (!slot.used) continue;
      size_t to = slot.hash & mask;
      while (grown[to].used) to = (to + 1) & mask;
      grown[to] = slot;
    }
    slots_.swap(grown);
    last_ = 0;
  }

  std::vector<Slot, platform::LargeAllocator<Slot>> slots_;
  size_t size_ = 0;
  size_t last_ = 0;  // the slot of the text added last
  uint64_t seed_;
};

}  // namespace vuno::scan
