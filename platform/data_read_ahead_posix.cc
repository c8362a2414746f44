// The plan of the read-ahead, shared by both variants.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "platform/data_read_ahead.h"

namespace vuno::platform {

namespace {

constexpr uint64_t kLeastBound = uint64_t{16} << 20;
constexpr uint64_t kMostBound = uint64_t{256} << 20;

// The kernel's count of the cached pages of a range (cachestat, Linux 6.5 and
// later, the same number on every architecture but alpha). Asking reads nothing and
// needs no map: a probe by reading would leave small pages in the cache, in the way
// of the large folios the pieces are read in.
constexpr long kCachestat = 451;
struct CachestatRange {
  uint64_t offset;
  uint64_t length;
};
struct Cachestat {
  uint64_t cached, dirty, writeback, evicted, recently_evicted;
};

std::atomic<bool> without_cachestat{false};

uint64_t PageBytes() {
  static const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  return page;
}

// Whether every page of the file's first `size` bytes is in the cache; false also
// when the kernel cannot tell.
bool FileCached(int fd, uint64_t size) {
  if (size == 0 || without_cachestat.load(std::memory_order_relaxed)) return false;
  CachestatRange range{0, size};
  Cachestat stat{};
  if (::syscall(kCachestat, fd, &range, &stat, 0) != 0) return false;
  return stat.cached >= (size + PageBytes() - 1) / PageBytes();
}

// Whether the page at `offset` is in the cache. Older kernels are asked by reading
// one byte without waiting for the storage.
bool PageCached(int fd, uint64_t offset) {
  const uint64_t page = PageBytes();
  if (!without_cachestat.load(std::memory_order_relaxed)) {
    CachestatRange range{offset - offset % page, page};
    Cachestat stat{};
    if (::syscall(kCachestat, fd, &range, &stat, 0) == 0) return stat.cached == 1;
    if (errno != ENOSYS) return false;
    without_cachestat.store(true, std::memory_order_relaxed);
  }
  unsigned char byte;
  struct iovec io {&byte, 1};
  ssize_t got;
  do {
    got = ::preadv2(fd, &io, 1, static_cast<off_t>(offset), RWF_NOWAIT);
  } while (got < 0 && errno == EINTR);
  return got == 1;
}

}  // namespace

uint64_t ReadAheadPlan::DefaultBound() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page <= 0) return kLeastBound;
  const uint64_t share = static_cast<uint64_t>(pages) * static_cast<uint64_t>(page) / 32;
  return std::clamp(share, kLeastBound, kMostBound);
}

ReadAheadPlan::~ReadAheadPlan() {
  for (Area& area : areas_) Close(area);
}

void ReadAheadPlan::Close(Area& area) {
  if (area.map != nullptr) ::munmap(area.map, area.size);
  area.map = nullptr;
  if (area.fd >= 0) ::close(area.fd);
  area.fd = -1;
}

void ReadAheadPlan::Coming(uint64_t index, std::vector<std::string> paths) {
  if (index < walking_) return;
  Area area;
  area.index = index;
  area.paths = std::move(paths);
  areas_.push_back(std::move(area));
}

void ReadAheadPlan::Walking(uint64_t index) {
  walking_ = std::max(walking_, index);
  Release();
}

void ReadAheadPlan::Release() {
  while (!areas_.empty() && areas_.front().index < walking_ && areas_.front().in_flight == 0) {
    Area& done = areas_.front();
    bytes_ahead_ -= done.ahead;
    Close(done);
    areas_.pop_front();
  }
}

// As the scan opens a data file: the first name that exists; a plain file only, and
// without blocking on anything else.
void ReadAheadPlan::Open(Area& area) {
  area.opened = true;
  for (const std::string& path : area.paths) {
    int fd;
    do {
      fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      if (errno == ENOENT) continue;
      return;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return;
    }
    area.fd = fd;
    area.size = static_cast<uint64_t>(st.st_size);
    return;
  }
}

// Mapped only once a piece of the file is to be read, so that a warm board costs no
// map at all.
void ReadAheadPlan::Map(const Piece& piece) {
  Area& area = *piece.area;
  if (area.mapped) return;
  area.mapped = true;
  void* map = ::mmap(nullptr, area.size, PROT_READ, MAP_SHARED, area.fd, 0);
  if (map == MAP_FAILED) return;
  area.map = static_cast<unsigned char*>(map);
  // Pieces read through the map then come in large folios where the system keeps
  // file pages so: far less work for the kernel per byte, now and for every later
  // walk of the file.
  ::madvise(map, area.size, MADV_HUGEPAGE);
}

bool ReadAheadPlan::NextPiece(Piece& piece) {
  for (Area& area : areas_) {
    if (area.index < walking_) continue;  // done, a piece of it still being read
    if (!area.opened) {
      Open(area);
      // A warm board then costs one question per file instead of two per piece.
      area.cached = area.fd >= 0 && FileCached(area.fd, area.size);
    }
    while (area.fd >= 0 && area.next_offset < area.size) {
      const uint64_t offset = area.next_offset;
      const uint64_t length = std::min(kPieceBytes, area.size - offset);
      // Cached pieces count too: the kernel reads a little past what it is asked
      // for, and a warm board needs no advice far ahead anyway.
      if (bytes_ahead_ + length > bound_) return false;
      area.next_offset += length;
      area.ahead += length;
      bytes_ahead_ += length;
      // A piece cached at both ends is taken for cached: a file the cache holds only
      // in part then costs two small questions per piece.
      if (area.cached || (PageCached(area.fd, offset) && PageCached(area.fd, offset + length - 1))) continue;
      ++area.in_flight;
      bytes_advised_ += length;
      piece = {&area, offset, length};
      return true;
    }
  }
  return false;
}

bool ReadAheadPlan::Settled(uint64_t index) const {
  for (const Area& area : areas_) {
    if (area.index != index) continue;
    if (area.in_flight > 0 || !area.opened) return false;
    if (area.fd < 0 || area.next_offset >= area.size) return true;
    return bytes_ahead_ + std::min(kPieceBytes, area.size - area.next_offset) > bound_;
  }
  return true;
}

void ReadAheadPlan::Advise(const Piece& piece) {
  const Area& area = *piece.area;
  // Read through the map, and let go of the map's hold on the pages at once: they
  // stay in the cache for the walk, which maps the file itself. A file cut short
  // meanwhile only makes the read fail, no signal.
  if (area.map != nullptr) {
    unsigned char* at = area.map + piece.offset;
    if (::madvise(at, piece.length, MADV_POPULATE_READ) == 0 || errno != EINVAL) {
      ::madvise(at, piece.length, MADV_DONTNEED);
      return;
    }
  }
  // Without populating (older kernels): advice, which the kernel reads in small pages.
  ::posix_fadvise(area.fd, static_cast<off_t>(piece.offset), static_cast<off_t>(piece.length),
                  POSIX_FADV_WILLNEED);
}

void ReadAheadPlan::Done(const Piece& piece) {
  --piece.area->in_flight;
  Release();
}

bool ReadAheadPlan::AdviseNext() {
  Piece piece;
  if (!NextPiece(piece)) return false;
  Map(piece);
  Advise(piece);
  Done(piece);
  return true;
}

}  // namespace vuno::platform
