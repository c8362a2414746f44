// The seam through which the message-base layer does all its file I/O on one Squish
// base: N bytes at an offset of the data or index file, sizes, truncation, sync and the
// byte-0 lock. Programs use the real files (base_files.h); tests wrap them to fail the
// N-th read or write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "posting/msgbase/lock_result.h"

namespace vuno::msgbase {

enum class BaseFile { kData, kIndex };

class BaseIo {
 public:
  virtual ~BaseIo() = default;
  // True when all `n` bytes at `offset` were read.
  [[nodiscard]] virtual bool Read(BaseFile file, uint64_t offset, unsigned char* dst,
                                  size_t n) = 0;
  // True when all `n` bytes were written; on false any part of them may have landed.
  [[nodiscard]] virtual bool Write(BaseFile file, uint64_t offset, const unsigned char* src,
                                   size_t n) = 0;
  [[nodiscard]] virtual std::optional<uint64_t> Size(BaseFile file) = 0;
  [[nodiscard]] virtual bool Truncate(BaseFile file, uint64_t size) = 0;
  [[nodiscard]] virtual bool Sync(BaseFile file) = 0;
  // The exclusive lock on byte 0 of the data file, waiting about 5 seconds for it.
  [[nodiscard]] virtual LockResult Lock() = 0;
  virtual void Unlock() = 0;
};

}  // namespace vuno::msgbase
