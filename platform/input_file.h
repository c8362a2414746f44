// Files opened for reading, as ByteSources. Opening never blocks (a FIFO named by
// mistake must not hang a cron run); `kRegularOnly` refuses anything but a plain file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/byte_source.h"

namespace vuno::platform {

class InputFile : public ByteSource {
 public:
  // kFedByWriter: a FIFO's first read waits for its writer, as a list a script feeds
  // must (the read would otherwise find the end before the first line was written).
  enum class Kind { kAny, kRegularOnly, kFedByWriter };
  enum class Access { kRead, kReadWrite };

  // Null when the file cannot be opened (or is not a plain file under kRegularOnly).
  // kReadWrite opens anything but a plain file for reading only (see writable()).
  // `not_found` is set when the failure was that no file of that name exists.
  static std::unique_ptr<InputFile> Open(const std::string& path, Kind kind = Kind::kAny,
                                         Access access = Access::kRead, bool* not_found = nullptr);
  ~InputFile() override;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  size_t ReadAt(uint64_t offset, unsigned char* dst, size_t n) override;
  size_t ReadSomeAt(uint64_t offset, unsigned char* dst, size_t n) override;
  std::optional<uint64_t> Size() override;
  bool writable() const { return writable_; }
  int fd() const { return fd_; }
  // A plain file, whose bytes are all there: no read of it waits for a writer.
  bool regular() const { return regular_; }
  // The size the file had when it was opened.
  uint64_t size_at_open() const { return size_at_open_; }
  // Hands the descriptor over to the caller, who closes it; the file is then closed to
  // this object.
  int Release();

 private:
  size_t ReadOnceAt(uint64_t offset, unsigned char* dst, size_t n);
  bool WaitForWriter();
  InputFile(int fd, bool writable, bool regular, uint64_t size)
      : fd_(fd), writable_(writable), regular_(regular), size_at_open_(size) {}

  int fd_;
  bool writable_;
  bool regular_;
  uint64_t size_at_open_;
  bool sequential_only_ = false;  // pipes: offsets must follow each other
  bool wait_for_writer_ = false;  // kFedByWriter FIFO, until its first bytes or its wait
  uint64_t sequential_position_ = 0;
};

}  // namespace vuno::platform
