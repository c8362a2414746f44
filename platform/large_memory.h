// Memory for large hash tables that are probed at random: asked for on huge pages
// where the system gives them, so a lookup costs no TLB miss of its own.
#pragma once

#include <cstddef>
#include <new>

namespace vuno::platform {

// At least `bytes` bytes, zeroed; null when none can be had. Free with FreeLarge.
void* AllocateLarge(size_t bytes);
void FreeLarge(void* memory, size_t bytes);

// An allocator for std::vector over AllocateLarge; small blocks come from new.
template <typename T>
struct LargeAllocator {
  using value_type = T;
  static constexpr size_t kLargeBytes = size_t{2} << 20;

  LargeAllocator() = default;
  template <typename U>
  LargeAllocator(const LargeAllocator<U>&) {}

  T* allocate(size_t n) {
    const size_t bytes = n * sizeof(T);
    if (bytes < kLargeBytes) return static_cast<T*>(::operator new(bytes, std::align_val_t{alignof(T)}));
    void* memory = AllocateLarge(bytes);
    if (memory == nullptr) throw std::bad_alloc();
    return static_cast<T*>(memory);
  }
  void deallocate(T* p, size_t n) {
    const size_t bytes = n * sizeof(T);
    if (bytes < kLargeBytes) {
      ::operator delete(p, std::align_val_t{alignof(T)});
    } else {
      FreeLarge(p, bytes);
    }
  }
  template <typename U>
  bool operator==(const LargeAllocator<U>&) const { return true; }
};

}  // namespace vuno::platform
