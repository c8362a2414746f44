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

// Whether the page of `map` at `offset` is in the cache. The map is never touched,
// so the question reads nothing from the storage.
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
  while (!areas_.empty() && areas_.front().index < walking_) {
    Area& done = areas_.front();
    bytes_ahead_ -= done.advised;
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
    // Only to ask which pages are cached (mincore).
    void* map = area.size == 0 ? MAP_FAILED
                               : ::mmap(nullptr, area.size, PROT_READ, MAP_SHARED, fd, 0);
    if (map != MAP_FAILED) area.map = static_cast<unsigned char*>(map);
    return;
  }
}

bool ReadAheadPlan::AdviseNext() {
  for (Area& area : areas_) {
    if (!area.opened) Open(area);
    while (area.fd >= 0 && area.next_offset < area.size) {
      const uint64_t offset = area.next_offset;
      const uint64_t length = std::min(kPieceBytes, area.size - offset);
      // A piece cached at both ends is taken for cached: the common case of a warm
      // cache then costs two small questions per piece.
      if (PageCached(area.map, offset) && PageCached(area.map, offset + length - 1)) {
        area.next_offset += length;
        continue;
      }
      if (bytes_ahead_ + length > bound_) return false;
      // The kernel reads one advice of a few MiB at most, hence the pieces.
      ::posix_fadvise(area.fd, static_cast<off_t>(offset), static_cast<off_t>(length), POSIX_FADV_WILLNEED);
      area.next_offset += length;
      area.advised += length;
      bytes_ahead_ += length;
      bytes_advised_ += length;
      return true;
    }
    Close(area);
  }
  return false;
}

}  // namespace vuno::platform
