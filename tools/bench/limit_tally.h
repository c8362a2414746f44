// The counting the scan must do at the least: newer messages per writer name in
// an open-addressing hash table whose keys are the 36 name bytes as five
// machine words, and per arrival date in a flat table indexed by the DOS date
// word. The table lives on huge pages where the system gives them. Not
// thread-safe; one per thread.
#pragma once

#include <sys/mman.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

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
    Add(KeyOf(from), 1);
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
          (slot.count == best->count && NameOf(slot.key) < NameOf(best->key))) {
        best = &slot;
      }
    }
    if (!best) return {"", 0};
    return {NameOf(best->key), best->count};
  }

 private:
  // The name bytes up to the first NUL, zeros after it; 40 bytes, so names
  // compare and hash as five words without a byte loop.
  struct Key {
    uint64_t w[5];
  };
  struct Slot {
    Key key;
    uint64_t count = 0;  // 0 = empty slot
  };

  static Key NoNameKey() {
    static constexpr char kNoName[] = "This user has NoName";
    Key key{};
    std::memcpy(key.w, kNoName, sizeof kNoName - 1);
    return key;
  }

  static Key KeyOf(const unsigned char* from) {
    if (from[0] < 0x20 || from[0] > 0x7E) return NoNameKey();
    Key key;
    std::memcpy(key.w, from, 32);
    uint32_t tail;
    std::memcpy(&tail, from + 32, 4);
    key.w[4] = tail;  // its upper four bytes are zero, so a NUL is always found
    int i = 0;
    for (;; ++i) {
      // The lowest flagged byte is the first zero byte of the word.
      const uint64_t zero =
          (key.w[i] - 0x0101010101010101ull) & ~key.w[i] & 0x8080808080808080ull;
      if (zero != 0) {
        const int bits = __builtin_ctzll(zero) & ~7;
        key.w[i] &= bits == 0 ? 0 : ~0ull >> (64 - bits);
        break;
      }
    }
    for (++i; i < 5; ++i) key.w[i] = 0;
    return key;
  }

  static std::string NameOf(const Key& key) {
    char bytes[41] = {};
    std::memcpy(bytes, key.w, 40);
    return std::string(bytes, strnlen(bytes, kNameSize));
  }

  static uint64_t Mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  static uint64_t HashOf(const Key& key) {
    const uint64_t h = key.w[0] * 0x9E3779B97F4A7C15ull ^ key.w[1] * 0xC2B2AE3D27D4EB4Full ^
                       key.w[2] * 0x165667B19E3779F9ull ^ key.w[3] * 0xD6E8FEB86659FD93ull ^
                       key.w[4] * 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 32);
  }

  static bool Same(const Key& a, const Key& b) {
    return ((a.w[0] ^ b.w[0]) | (a.w[1] ^ b.w[1]) | (a.w[2] ^ b.w[2]) | (a.w[3] ^ b.w[3]) |
            (a.w[4] ^ b.w[4])) == 0;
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
    SlotBuffer old(slots_.size() * 2);
    std::swap(old, slots_);
    used_ = 0;
    for (const Slot& slot : old) {
      if (slot.count != 0) Add(slot.key, slot.count);
    }
  }

  // Anonymous memory, zero when mapped (every slot empty), on huge pages where
  // the system gives them: a large table is looked up at random, and with small
  // pages nearly every look-up also misses the address-translation cache.
  class SlotBuffer {
   public:
    explicit SlotBuffer(size_t count) : count_(count) {
      bytes_ = count * sizeof(Slot);
      void* p = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (p == MAP_FAILED) throw std::bad_alloc();
      if (bytes_ >= (size_t{2} << 20)) madvise(p, bytes_, MADV_HUGEPAGE);
      slots_ = static_cast<Slot*>(p);
    }
    ~SlotBuffer() {
      if (slots_) munmap(slots_, bytes_);
    }
    SlotBuffer(SlotBuffer&& other) noexcept
        : slots_(std::exchange(other.slots_, nullptr)), count_(other.count_), bytes_(other.bytes_) {}
    SlotBuffer& operator=(SlotBuffer&& other) noexcept {
      std::swap(slots_, other.slots_);
      std::swap(count_, other.count_);
      std::swap(bytes_, other.bytes_);
      return *this;
    }
    size_t size() const { return count_; }
    Slot& operator[](size_t i) { return slots_[i]; }
    const Slot& operator[](size_t i) const { return slots_[i]; }
    const Slot* begin() const { return slots_; }
    const Slot* end() const { return slots_ + count_; }

   private:
    Slot* slots_;
    size_t count_;
    size_t bytes_;
  };

  SlotBuffer slots_;
  size_t used_ = 0;
  std::unique_ptr<std::array<uint64_t, 65536>> days_;
};

}  // namespace vuno::bench
