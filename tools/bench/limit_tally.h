// The counting the scan must do at the least: newer messages per writer name in
// an open-addressing hash table of fixed 40-byte keys, and per arrival date in
// a flat table indexed by the DOS date word. Not thread-safe; one per thread.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace vuno::bench {

class LimitTally {
 public:
  static constexpr size_t kNameSize = 36;

  LimitTally() : slots_(1024), days_(std::make_unique<std::array<uint64_t, 65536>>()) {
    days_->fill(0);
  }

  // `from` points at the 36-byte from-name of a newer message whose stored
  // arrival date word is `date_word`.
  void Count(const unsigned char* from, uint16_t date_word) {
    ++(*days_)[date_word];
    Key key{};
    if (from[0] < 0x20 || from[0] > 0x7E) {
      std::memcpy(key.bytes, kNoName, sizeof kNoName - 1);
    } else {
      const void* nul = std::memchr(from, 0, kNameSize);
      const size_t length =
          nul ? static_cast<size_t>(static_cast<const unsigned char*>(nul) - from) : kNameSize;
      std::memcpy(key.bytes, from, length);
    }
    Add(key, 1);
  }

  void Merge(const LimitTally& other) {
    for (const Slot& slot : other.slots_) {
      if (slot.count != 0) Add(slot.key, slot.count);
    }
    for (size_t d = 0; d < days_->size(); ++d) (*days_)[d] += (*other.days_)[d];
  }

  size_t writers() const { return used_; }

  uint64_t newer() const {
    uint64_t sum = 0;
    for (uint64_t c : *days_) sum += c;
    return sum;
  }

  size_t days() const {
    size_t n = 0;
    for (uint64_t c : *days_) n += c != 0;
    return n;
  }

  // Independent of insertion order, so runs with any thread count compare.
  uint64_t Checksum() const {
    uint64_t sum = 0;
    for (const Slot& slot : slots_) {
      if (slot.count != 0) sum += Mix(HashOf(slot.key) ^ (slot.count * 0x9E3779B97F4A7C15ull));
    }
    return sum;
  }

  // The busiest writer and its count (first in byte order among equals).
  std::pair<std::string, uint64_t> Top() const {
    const Slot* best = nullptr;
    for (const Slot& slot : slots_) {
      if (slot.count == 0) continue;
      if (!best || slot.count > best->count ||
          (slot.count == best->count &&
           std::memcmp(slot.key.bytes, best->key.bytes, sizeof slot.key.bytes) < 0)) {
        best = &slot;
      }
    }
    if (!best) return {"", 0};
    return {std::string(reinterpret_cast<const char*>(best->key.bytes),
                        strnlen(reinterpret_cast<const char*>(best->key.bytes), kNameSize)),
            best->count};
  }

 private:
  static constexpr char kNoName[] = "This user has NoName";

  struct Key {
    unsigned char bytes[40];
  };
  struct Slot {
    Key key;
    uint64_t count = 0;  // 0 = empty slot
  };

  static uint64_t Mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  static uint64_t Word(const Key& key, int i) {
    uint64_t w;
    std::memcpy(&w, key.bytes + 8 * i, 8);
    return w;
  }

  static uint64_t HashOf(const Key& key) {
    uint64_t h = 0;
    for (int i = 0; i < 5; ++i) h = (h ^ Word(key, i)) * 0x9E3779B97F4A7C15ull;
    return Mix(h);
  }

  static bool Same(const Key& a, const Key& b) {
    return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
  }

  void Add(const Key& key, uint64_t count) {
    const size_t mask = slots_.size() - 1;
    for (size_t i = HashOf(key) & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.count == 0) {
        slot.key = key;
        slot.count = count;
        if (++used_ * 2 > slots_.size()) Grow();
        return;
      }
      if (Same(slot.key, key)) {
        slot.count += count;
        return;
      }
    }
  }

  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    used_ = 0;
    for (const Slot& slot : old) {
      if (slot.count != 0) Add(slot.key, slot.count);
    }
  }

  std::vector<Slot> slots_;
  size_t used_ = 0;
  std::unique_ptr<std::array<uint64_t, 65536>> days_;
};

}  // namespace vuno::bench
