#include <sys/mman.h>

#include "platform/large_memory.h"

namespace vuno::platform {

void* AllocateLarge(size_t bytes) {
  void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return nullptr;
  // Before the first touch, so the pages come as huge pages; a refusal only costs speed.
  (void)::madvise(memory, bytes, MADV_HUGEPAGE);
  return memory;
}

void FreeLarge(void* memory, size_t bytes) { (void)::munmap(memory, bytes); }

}  // namespace vuno::platform
