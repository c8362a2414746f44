// One file of a Squish base (.SQD or .SQI) opened read-write for appending a message,
// with the record lock on byte 0 that every Squish writer takes on the data file.
// The lock is tied to this open file, so opening and closing the same file elsewhere in
// the process does not drop it. One thread uses a SquishFile at a time.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vuno::platform {

class SquishFile {
 public:
  // Null when `path` cannot be opened read-write or is not a plain file. `not_found` is
  // set when the failure was that no file of that name exists.
  static std::unique_ptr<SquishFile> Open(const std::string& path, bool* not_found = nullptr);
  ~SquishFile();
  SquishFile(const SquishFile&) = delete;
  SquishFile& operator=(const SquishFile&) = delete;

  // Reads up to `n` bytes at `offset`; returns how many arrived (fewer at the end of the
  // file or on an error).
  [[nodiscard]] size_t ReadAt(uint64_t offset, unsigned char* dst, size_t n);
  // True when all `n` bytes were written at `offset`.
  [[nodiscard]] bool WriteAt(uint64_t offset, const unsigned char* src, size_t n);
  [[nodiscard]] std::optional<uint64_t> Size();
  [[nodiscard]] bool Truncate(uint64_t size);
  // True when the file's data reached the disk.
  [[nodiscard]] bool Sync();

  enum class LockResult {
    kLocked,  // this file now holds the lock
    kBusy,    // another process held it for the whole wait
    kFailed,  // the system refused the lock (e.g. a file system without record locks)
  };
  // Takes the exclusive lock on byte 0, retrying for up to `wait`. Held until
  // UnlockFirstByte or until the file is closed.
  [[nodiscard]] LockResult LockFirstByte(std::chrono::milliseconds wait);
  void UnlockFirstByte();

 private:
  explicit SquishFile(int fd) : fd_(fd) {}
  [[nodiscard]] bool SetLock(short type, bool* busy);

  int fd_;
  bool classic_locks_ = false;  // the system has no open-file locks; process locks instead
};

}  // namespace vuno::platform
