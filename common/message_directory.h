// The read seam of a *.MSG area: a directory whose messages are one file each. The
// scan asks for the names once, then opens the files it wants one by one. Programs
// use the file system (platform/message_directory.h); tests hand in names and bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/local_time.h"

namespace vuno {

class MessageFile {
 public:
  virtual ~MessageFile() = default;
  // Copies up to `n` bytes from `offset` into `dst`; fewer at the end of the file or
  // on a read error.
  virtual size_t ReadAt(uint64_t offset, unsigned char* dst, size_t n) = 0;
  // The same without waiting for the storage: fewer bytes also where the rest is not
  // in memory, and empty when none is (nothing is read then), so that a reader learns
  // that a file is cold.
  virtual std::optional<size_t> ReadCachedAt(uint64_t offset, unsigned char* dst, size_t n) {
    return ReadAt(offset, dst, n);
  }
  // When the file was created, as local wall-clock fields; empty where the file system
  // reports no birth time.
  virtual std::optional<LocalTime> BirthTime() = 0;
  // Tells the storage that the first `n` bytes will be read soon, so that it can read
  // them while other files are walked. Only advice.
  virtual void WillRead(size_t /*n*/) {}
};

class MessageDirectory {
 public:
  virtual ~MessageDirectory() = default;
  // Every name in the directory but "." and "..", in no particular order.
  virtual const std::vector<std::string>& names() const = 0;
  // When the regular file names()[index] was modified last (any unit that orders);
  // empty when it is no regular file or cannot be looked at.
  virtual std::optional<int64_t> ModifiedTime(size_t index) = 0;

  struct Opened {
    enum class Status { kOpened, kNotRegular, kFailed };
    Status status = Status::kFailed;
    std::unique_ptr<MessageFile> file;  // only with kOpened
  };
  // Opens names()[index] for reading when it is a regular file; anything else is
  // never opened.
  virtual Opened Open(size_t index) = 0;
};

}  // namespace vuno
