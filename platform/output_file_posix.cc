/*
 * Gathers writes in a buffer per file and hands them to the descriptor when the buffer is full, on
 * Flush or on closing. The files form a linked list under one registry mutex, while each file's
 * own mutex guards its buffer, descriptor and failure state. Where both are needed the registry
 * mutex is taken first; the opposite order could deadlock with CloseAll. A closed file stays in
 * the list until it is destroyed.
 */
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/output_file.h"

namespace vuno::platform {

namespace {

constexpr size_t kFlushThreshold = 1 << 16;

std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}
OutputFile* registry_head = nullptr;
// Files fail under different mutexes, so the shared counter must be atomic to give each its own
// number.
std::atomic<uint64_t> failures{0};

}  // namespace

std::unique_ptr<OutputFile> OutputFile::Open(const std::string& path, Mode mode) {
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK |
                    (mode == Mode::kAppend ? O_APPEND : O_TRUNC);
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  // Non-blocking was only for the open: a FIFO's reader is waited for while writing.
  const int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<OutputFile>(new OutputFile(fd));
}

OutputFile::OutputFile(int fd) : fd_(fd) {
  std::lock_guard<std::mutex> registry(RegistryMutex());
  next_ = registry_head;
  if (registry_head != nullptr) registry_head->prev_ = this;
  registry_head = this;
}

OutputFile::~OutputFile() {
  std::lock_guard<std::mutex> registry(RegistryMutex());
  {
    std::lock_guard<std::mutex> lock(mutex_);
    CloseLocked();
  }
  if (prev_ != nullptr) prev_->next_ = next_;
  if (next_ != nullptr) next_->prev_ = prev_;
  if (registry_head == this) registry_head = next_;
}

void OutputFile::Write(std::string_view bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (fd_ < 0) return;
  buffer_.append(bytes);
  // The whole buffer goes out, not just 65536 bytes: with 65000 held, a write of 1000 sends all
  // 66000.
  if (buffer_.size() >= kFlushThreshold) FlushLocked();
}

void OutputFile::Fail() {
  // Only the first failure takes a number; a failing close after a failed write leaves it as it
  // was.
  if (!failed_) failure_order_ = ++failures;
  failed_ = true;
}

uint64_t OutputFile::failure_order() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return failure_order_;
}

void OutputFile::FlushLocked() {
  std::string_view rest(buffer_);
  while (!rest.empty() && fd_ >= 0 && !failed_) {
    const ssize_t n = ::write(fd_, rest.data(), rest.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail();
      break;
    }
    if (n == 0) {
      Fail();
      break;
    }
    // write may take only part of the bytes; the loop goes on with the rest.
    rest.remove_prefix(static_cast<size_t>(n));
  }
  // Emptied after a failure too, so the buffer of a failed file cannot grow without end.
  buffer_.clear();
}

void OutputFile::CloseLocked() {
  if (fd_ < 0) return;
  FlushLocked();
  // A file system that reports a full disk only at close (NFS) is a failed write too.
  // The descriptor is gone whatever close returns, so it is never retried.
  if (::close(fd_) != 0 && errno != EINTR) Fail();
  fd_ = -1;
}

bool OutputFile::Flush() {
  std::lock_guard<std::mutex> lock(mutex_);
  FlushLocked();
  return !failed_;
}

bool OutputFile::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  CloseLocked();
  return !failed_;
}

void OutputFile::CloseAll() {
  std::lock_guard<std::mutex> registry(RegistryMutex());
  // Holding the registry mutex keeps other threads from destroying a file during the walk.
  for (OutputFile* file = registry_head; file != nullptr; file = file->next_) (void)file->Close();
}

}  // namespace vuno::platform
