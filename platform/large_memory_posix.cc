#include <sys/mman.h>

#include <cstdint>

#include "platform/large_memory.h"

namespace vuno::platform {

namespace {

// The size of a huge page on the systems that give them (x86-64, arm64 with 4 KiB
// pages). The kernel backs only whole, aligned huge pages of a mapping with them, so
// a mapping is placed at such a boundary and spans whole ones; the rest of the last
// one is never touched and costs nothing.
constexpr size_t kHugeBytes = size_t{2} << 20;

size_t MappedBytes(size_t bytes) { return (bytes + kHugeBytes - 1) / kHugeBytes * kHugeBytes; }

}  // namespace

void* AllocateLarge(size_t bytes) {
  const size_t length = MappedBytes(bytes);
  if (length < bytes) return nullptr;
  void* reserved =
      ::mmap(nullptr, length + kHugeBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (reserved == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(reserved);
  const uintptr_t aligned = (start + kHugeBytes - 1) / kHugeBytes * kHugeBytes;
  if (aligned > start) (void)::munmap(reserved, aligned - start);
  if (start + kHugeBytes > aligned) {
    (void)::munmap(reinterpret_cast<void*>(aligned + length), start + kHugeBytes - aligned);
  }
  void* memory = reinterpret_cast<void*>(aligned);
  // Before the first touch, so the pages come as huge pages; a refusal only costs speed.
  (void)::madvise(memory, length, MADV_HUGEPAGE);
  return memory;
}

void FreeLarge(void* memory, size_t bytes) { (void)::munmap(memory, MappedBytes(bytes)); }

}  // namespace vuno::platform
