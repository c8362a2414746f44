// The seam through which the message-base layer does all its file I/O on one JAM base:
// N bytes at an offset of the header, text or index file, sizes, truncation, sync and
// the lock on the first byte of the header file. Programs use the real files
// (jam_files.h); tests wrap them to fail the N-th write or end the process there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "posting/msgbase/lock_result.h"

namespace vuno::msgbase {

enum class JamFile { kHeader, kText, kIndex };

class JamIo {
 public:
  virtual ~JamIo() = default;
  // True when all `n` bytes at `offset` were read.
  [[nodiscard]] virtual bool Read(JamFile file, uint64_t offset, unsigned char* dst, size_t n) = 0;
  // True when all `n` bytes were written; on false any part of them may have landed.
  [[nodiscard]] virtual bool Write(JamFile file, uint64_t offset, const unsigned char* src, size_t n) = 0;
  [[nodiscard]] virtual std::optional<uint64_t> Size(JamFile file) = 0;
  [[nodiscard]] virtual bool Truncate(JamFile file, uint64_t size) = 0;
  [[nodiscard]] virtual bool Sync(JamFile file) = 0;
  // The exclusive lock on byte 0 of the header file, waiting about 5 seconds for it.
  [[nodiscard]] virtual LockResult Lock() = 0;
  virtual void Unlock() = 0;
};

}  // namespace vuno::msgbase
