// The plan of the read-ahead, shared by both variants.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/data_read_ahead.h"

namespace vuno::platform {

namespace {

constexpr uint64_t kLeastBound = uint64_t{16} << 20;
constexpr uint64_t kMostBound = uint64_t{256} << 20;

// Whether the page of `map` at `offset` is in the cache. Asking reads nothing: a
// probe by reading would leave small pages in the cache, in the way of the large
// folios the pieces are read in.
bool PageCached(const unsigned char* map, uint64_t offset) {
  if (map == nullptr) return false;
  static const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  unsigned char in_core = 0;
  void* at = const_cast<unsigned char*>(map + (offset - offset % page));
  return ::mincore(at, 1, &in_core) == 0 && (in_core & 1) != 0;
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
    if (area.size > 0) Map(area);
    return;
  }
}

// The map is touched only to read pieces through it; until then it only answers
// which pages are cached.
void ReadAheadPlan::Map(Area& area) {
  void* map = ::mmap(nullptr, area.size, PROT_READ, MAP_SHARED, area.fd, 0);
  if (map != MAP_FAILED) area.map = static_cast<unsigned char*>(map);
}

bool ReadAheadPlan::NextPiece(Piece& piece) {
  for (Area& area : areas_) {
    if (area.index < walking_) continue;  // done, a piece of it still being read
    if (!area.opened) Open(area);
    while (area.fd >= 0 && area.next_offset < area.size) {
      const uint64_t offset = area.next_offset;
      const uint64_t length = std::min(kPieceBytes, area.size - offset);
      // Cached pieces count too: the kernel reads a little past what it is asked
      // for, and a warm board needs no advice far ahead anyway.
      if (bytes_ahead_ + length > bound_) return false;
      area.next_offset += length;
      area.ahead += length;
      bytes_ahead_ += length;
      // A piece cached at both ends is taken for cached: the common case of a warm
      // cache then costs two small questions per piece.
      if (PageCached(area.map, offset) && PageCached(area.map, offset + length - 1)) continue;
      if (!area.huge && area.map != nullptr) {
        // Pieces read through the map then come in large folios where the system
        // keeps file pages so: far less work for the kernel per byte, now and for
        // every later walk of the file. Asked only once there is something to read.
        ::madvise(area.map, area.size, MADV_HUGEPAGE);
        area.huge = true;
      }
      ++area.in_flight;
      bytes_advised_ += length;
      piece = {&area, offset, length};
      return true;
    }
  }
  return false;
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
  Advise(piece);
  Done(piece);
  return true;
}

}  // namespace vuno::platform
