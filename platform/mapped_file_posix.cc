#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <mutex>

#include "platform/file_facts.h"
#include "platform/input_file.h"
#include "platform/mapped_file.h"

namespace vuno::platform {

namespace {

constexpr size_t kWindowBytes = 32 << 20;

// Touching a page of the map that the file no longer has (another program cut the
// file) raises SIGBUS. The handler puts a page of zeros there and notes the loss, so
// the reader sees zeros, which end any chain, and learns the file was not intact.
// A SIGBUS anywhere else still ends the process as it would without the handler.
std::atomic<uintptr_t> window_begin{0};
std::atomic<uintptr_t> window_end{0};
volatile sig_atomic_t bytes_lost = 0;
struct sigaction previous_action;

void OnBusError(int signal, siginfo_t* info, void*) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
  if (address >= window_begin.load() && address < window_end.load()) {
    const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    void* at = reinterpret_cast<void*>(address - address % page);
    if (::mmap(at, page, PROT_READ, MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) != MAP_FAILED) {
      bytes_lost = 1;
      return;
    }
  }
  ::sigaction(SIGBUS, &previous_action, nullptr);
  ::raise(signal);
}

void InstallHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &previous_action);
  });
}

}  // namespace

std::unique_ptr<ByteSource> MappedFile::Open(const std::string& path, bool* not_found) {
  std::unique_ptr<InputFile> file =
      InputFile::Open(path, InputFile::Kind::kRegularOnly, InputFile::Access::kRead, not_found);
  if (!file) return nullptr;
  const uint64_t size = file->size_at_open();
  if (size == 0) return file;  // nothing to map
  InstallHandler();
  bytes_lost = 0;
  return std::unique_ptr<ByteSource>(new MappedFile(file->Release(), size));
}

MappedFile::~MappedFile() {
  Unmap();
  ::close(fd_);
}

void MappedFile::Unmap() {
  if (window_ == nullptr) return;
  window_begin = 0;
  window_end = 0;
  ::munmap(window_, window_length_);
  window_ = nullptr;
}

bool MappedFile::MapRange(uint64_t start, uint64_t length) {
  if (length > std::numeric_limits<size_t>::max()) return false;
  void* map = ::mmap(nullptr, static_cast<size_t>(length), PROT_READ, MAP_PRIVATE, fd_,
                     static_cast<off_t>(start));
  if (map == MAP_FAILED) return false;
  window_ = static_cast<unsigned char*>(map);
  window_start_ = start;
  window_length_ = static_cast<size_t>(length);
  window_begin = reinterpret_cast<uintptr_t>(window_);
  window_end = reinterpret_cast<uintptr_t>(window_) + window_length_;
  return true;
}

bool MappedFile::MapWindow(uint64_t offset, size_t n) {
  Unmap();
  // The whole file at once, so that a chain jumping back and forth through an aged
  // base costs no more than one running forward: only the pages touched become
  // resident, and they are the kernel's page cache. Where the address space is too
  // short for that, a window around the bytes asked for.
  if (MapRange(0, size_)) return true;
  const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  const uint64_t start = offset - offset % page;
  return MapRange(start, std::min<uint64_t>(std::max<uint64_t>(kWindowBytes, offset - start + n), size_ - start));
}

bool MappedFile::Holds(uint64_t offset, size_t n) {
  if (offset <= size_ && n <= size_ - offset) return true;
  // A tosser may have appended since the file was opened: look again before taking
  // the link to a new frame for damage.
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || static_cast<uint64_t>(st.st_size) <= size_) return false;
  size_ = static_cast<uint64_t>(st.st_size);
  return offset <= size_ && n <= size_ - offset;
}

const unsigned char* MappedFile::View(uint64_t offset, size_t n) {
  if (bytes_lost || !Holds(offset, n)) return nullptr;
  const bool inside = window_ != nullptr && offset >= window_start_ &&
                      offset + n <= window_start_ + window_length_;
  if (!inside && !MapWindow(offset, n)) return nullptr;
  return window_ + (offset - window_start_);
}

// A window that does not begin at the start of the file (a short address space) is
// only ever handed out through View.
ByteSource::InPlace MappedFile::in_place() const {
  if (window_ == nullptr || window_start_ != 0) return {};
  return {.bytes = window_, .length = window_length_, .lost = &bytes_lost};
}

bool MappedFile::intact() const { return bytes_lost == 0; }

std::optional<uint64_t> MappedFile::Size() { return SizeOfOpenFile(fd_); }

size_t MappedFile::ReadAt(uint64_t offset, unsigned char* dst, size_t n) {
  if (!Holds(offset, 1)) return 0;
  n = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
  const unsigned char* at = View(offset, n);
  if (at == nullptr) {
    const ssize_t got = ::pread(fd_, dst, n, static_cast<off_t>(offset));
    return got > 0 ? static_cast<size_t>(got) : 0;
  }
  std::memcpy(dst, at, n);
  return n;
}

}  // namespace vuno::platform
