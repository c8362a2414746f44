#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_facts.h"
#include "platform/input_file.h"

namespace vuno::platform {

std::unique_ptr<InputFile> InputFile::Open(const std::string& path, Kind kind, Access access,
                                           bool* not_found) {
  if (not_found != nullptr) *not_found = false;
  const int flags =
      (access == Access::kReadWrite ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  int fd;
  do {
    fd = ::open(path.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (not_found != nullptr) *not_found = errno == ENOENT;
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || (kind == Kind::kRegularOnly && !S_ISREG(st.st_mode)) ||
      S_ISDIR(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  if (access == Access::kReadWrite && !S_ISREG(st.st_mode)) {
    // Only a plain file is ever updated. A FIFO opened for reading and writing would
    // be its own writer, so reading it would wait forever; read-only, it ends when
    // its writers have gone (at once, when there are none).
    ::close(fd);
    return Open(path, kind, Access::kRead, not_found);
  }
  // Non-blocking was only for the open itself. A plain file is never read without
  // waiting, so it keeps the flag: two calls fewer for each of a board's areas.
  if (!S_ISREG(st.st_mode)) {
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  }
  auto file = std::unique_ptr<InputFile>(
      new InputFile(fd, access == Access::kReadWrite, S_ISREG(st.st_mode),
                    S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0));
  file->wait_for_writer_ = kind == Kind::kFedByWriter && S_ISFIFO(st.st_mode);
  return file;
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

int InputFile::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

std::optional<uint64_t> InputFile::Size() { return SizeOfOpenFile(fd_); }

size_t InputFile::ReadAt(uint64_t offset, unsigned char* dst, size_t n) {
  size_t got = 0;
  while (got < n) {
    const size_t r = ReadOnceAt(offset + got, dst + got, n - got);
    if (r == 0) break;
    got += r;
  }
  return got;
}

size_t InputFile::ReadSomeAt(uint64_t offset, unsigned char* dst, size_t n) {
  // A pipe or a terminal hands over, in one read, what its writer has written so far.
  return regular_ || n == 0 ? ReadAt(offset, dst, n) : ReadOnceAt(offset, dst, n);
}

// One read that delivers bytes: 0 only at the end of the data or on an error. A pipe
// is read in turn (pread refuses it), so its offsets must follow each other.
size_t InputFile::ReadOnceAt(uint64_t offset, unsigned char* dst, size_t n) {
  for (;;) {
    ssize_t r;
    if (!sequential_only_) {
      r = ::pread(fd_, dst, n, static_cast<off_t>(offset));
      if (r < 0 && errno == ESPIPE) {
        sequential_only_ = true;
        continue;
      }
    } else {
      if (offset != sequential_position_) return 0;
      r = ::read(fd_, dst, n);
      if (r > 0) sequential_position_ += static_cast<uint64_t>(r);
    }
    if (r < 0 && errno == EINTR) continue;
    if (r == 0 && WaitForWriter()) continue;
    return r > 0 ? static_cast<size_t>(r) : 0;
  }
}

// A FIFO's read finds its end while no writer has opened it yet: the first such end
// of a list a script feeds waits, once, until a writer has written or gone.
bool InputFile::WaitForWriter() {
  if (!wait_for_writer_ || sequential_position_ != 0) return false;
  wait_for_writer_ = false;
  struct pollfd wanted {fd_, POLLIN, 0};
  while (::poll(&wanted, 1, -1) < 0 && errno == EINTR) {
  }
  return true;
}

}  // namespace vuno::platform
