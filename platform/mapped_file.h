// Data files read through a memory map, for the scan: the walk needs a few hundred
// bytes of every frame, so mapping spares it the copy of every message text that
// large reads would make. The whole file is mapped, so frames cost the same wherever
// they lie; the pages touched are the kernel's page cache, which it reclaims as it
// needs, not memory of the process. A file cut short by another program while it is
// mapped reads as zeros past its new end and is no longer intact, never a crash.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/byte_source.h"

namespace vuno::platform {

class MappedFile : public ByteSource {
 public:
  // Opens a plain file (nothing else: a FIFO must not hang the run). Null when it
  // cannot be opened; `not_found` tells whether no file of that name exists.
  static std::unique_ptr<ByteSource> Open(const std::string& path, bool* not_found);

  ~MappedFile() override;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  size_t ReadAt(uint64_t offset, unsigned char* dst, size_t n) override;
  bool has_views() const override { return true; }
  const unsigned char* View(uint64_t offset, size_t n) override;
  InPlace in_place() const override;
  bool intact() const override;
  std::optional<uint64_t> Size() override;

 private:
  MappedFile(int fd, uint64_t size) : fd_(fd), size_(size) {}
  bool MapWindow(uint64_t offset, size_t n);
  bool MapRange(uint64_t start, uint64_t length);
  void Unmap();
  bool Holds(uint64_t offset, size_t n);

  int fd_;
  uint64_t size_;  // looked at again when a read reaches past it
  unsigned char* window_ = nullptr;
  uint64_t window_start_ = 0;
  size_t window_length_ = 0;
};

}  // namespace vuno::platform
