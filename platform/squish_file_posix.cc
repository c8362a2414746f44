// POSIX side of SquishFile: pread/pwrite on a descriptor opened read-write, and an fcntl
// record lock on byte 0, the lock the other Squish writers on Unix-like systems take.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/fd_io.h"
#include "platform/squish_file.h"

namespace vuno::platform {

namespace {

constexpr std::chrono::milliseconds kLockRetryPause{20};

}  // namespace

std::unique_ptr<SquishFile> SquishFile::Open(const std::string& path, bool* not_found) {
  if (not_found != nullptr) *not_found = false;
  // Non-blocking only for the open itself: a FIFO named by mistake must not hang the run.
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (not_found != nullptr) *not_found = errno == ENOENT;
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return std::unique_ptr<SquishFile>(new SquishFile(fd));
}

SquishFile::~SquishFile() { ::close(fd_); }

size_t SquishFile::ReadAt(uint64_t offset, unsigned char* dst, size_t n) {
  return ReadAllAt(fd_, offset, dst, n);
}

bool SquishFile::WriteAt(uint64_t offset, const unsigned char* src, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t r = ::pwrite(fd_, src + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    done += static_cast<size_t>(r);
  }
  return true;
}

std::optional<uint64_t> SquishFile::Size() {
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || st.st_size < 0) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

bool SquishFile::Truncate(uint64_t size) {
  int r;
  do {
    r = ::ftruncate(fd_, static_cast<off_t>(size));
  } while (r != 0 && errno == EINTR);
  return r == 0;
}

bool SquishFile::Sync() {
  int r;
  do {
    r = ::fsync(fd_);
  } while (r != 0 && errno == EINTR);
  return r == 0;
}

bool SquishFile::SetLock(short type, bool* busy) {
  *busy = false;
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 1;
  int r;
#ifdef F_OFD_SETLK
  // Open-file locks conflict with the process locks other tossers take, and unlike
  // those they survive another descriptor of the same file being closed in this process.
  if (!classic_locks_) {
    do {
      r = ::fcntl(fd_, F_OFD_SETLK, &lock);
    } while (r != 0 && errno == EINTR);
    if (r == 0) return true;
    if (errno != EINVAL) {
      *busy = errno == EAGAIN || errno == EACCES;
      return false;
    }
    classic_locks_ = true;  // a kernel without open-file locks
    lock.l_pid = 0;
  }
#endif
  do {
    r = ::fcntl(fd_, F_SETLK, &lock);
  } while (r != 0 && errno == EINTR);
  if (r == 0) return true;
  *busy = errno == EAGAIN || errno == EACCES;
  return false;
}

SquishFile::LockResult SquishFile::LockFirstByte(std::chrono::milliseconds wait) {
  // Polling instead of a blocking wait under an alarm: no signal handler to install,
  // and the wait is bounded without touching process-wide state.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    bool busy = false;
    if (SetLock(F_WRLCK, &busy)) return LockResult::kLocked;
    if (!busy) return LockResult::kFailed;
    if (std::chrono::steady_clock::now() >= deadline) return LockResult::kBusy;
    std::this_thread::sleep_for(kLockRetryPause);
  }
}

void SquishFile::UnlockFirstByte() {
  bool busy = false;
  (void)SetLock(F_UNLCK, &busy);
}

}  // namespace vuno::platform
