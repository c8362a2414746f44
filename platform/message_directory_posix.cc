#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/fd_io.h"
#include "platform/message_directory.h"
#include "platform/system_clock.h"

namespace vuno::platform {

namespace {

int OpenRetrying(int dir, const char* name, int flags) {
  int fd;
  do {
    fd = ::openat(dir, name, flags);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

class PosixMessageFile : public MessageFile {
 public:
  PosixMessageFile(int fd, BirthTimes birth) : fd_(fd), birth_(birth) {}
  ~PosixMessageFile() override { ::close(fd_); }
  PosixMessageFile(const PosixMessageFile&) = delete;
  PosixMessageFile& operator=(const PosixMessageFile&) = delete;

  size_t ReadAt(uint64_t offset, unsigned char* dst, size_t n) override {
    return ReadAllAt(fd_, offset, dst, n);
  }

  std::optional<size_t> ReadCachedAt(uint64_t offset, unsigned char* dst, size_t n) override {
    struct iovec io {dst, n};
    ssize_t got;
    do {
      got = ::preadv2(fd_, &io, 1, static_cast<off_t>(offset), RWF_NOWAIT);
    } while (got < 0 && errno == EINTR);
    if (got < 0 && errno == EAGAIN) return std::nullopt;
    // A kernel that does not know the flag: the ordinary read.
    if (got < 0) return ReadAt(offset, dst, n);
    return static_cast<size_t>(got);
  }

  void WillRead(size_t n) override {
    (void)::posix_fadvise(fd_, 0, static_cast<off_t>(n), POSIX_FADV_WILLNEED);
  }

  std::optional<LocalTime> BirthTime() override {
    if (birth_ == BirthTimes::kNone) return std::nullopt;
    struct statx stx {};
    if (::statx(fd_, "", AT_EMPTY_PATH, STATX_BTIME, &stx) != 0 || (stx.stx_mask & STATX_BTIME) == 0) {
      return std::nullopt;
    }
    return SystemClock().At(static_cast<int64_t>(stx.stx_btime.tv_sec));
  }

 private:
  int fd_;
  BirthTimes birth_;
};

class PosixMessageDirectory : public MessageDirectory {
 public:
  PosixMessageDirectory(int fd, BirthTimes birth) : fd_(fd), birth_(birth) {}
  ~PosixMessageDirectory() override { ::close(fd_); }
  PosixMessageDirectory(const PosixMessageDirectory&) = delete;
  PosixMessageDirectory& operator=(const PosixMessageDirectory&) = delete;

  // Reads the listing through a descriptor of its own, so that fd_ stays for the opens.
  bool List() {
    const int listing = ::dup(fd_);
    if (listing < 0) return false;
    DIR* dir = ::fdopendir(listing);
    if (dir == nullptr) {
      ::close(listing);
      return false;
    }
    bool sound = true;
    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(dir);
      if (entry == nullptr) {
        sound = errno == 0;
        break;
      }
      const char* name = entry->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      names_.emplace_back(name);
      regular_.push_back(entry->d_type == DT_REG);
    }
    ::closedir(dir);
    return sound;
  }

  const std::vector<std::string>& names() const override { return names_; }

  std::optional<int64_t> ModifiedTime(size_t index) override {
    struct stat st {};
    if (::fstatat(fd_, names_[index].c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
  }

  Opened Open(size_t index) override {
    const char* name = names_[index].c_str();
    if (!regular_[index]) {
      // A link, or a file system that does not say: what the name leads to decides.
      struct stat st {};
      if (::fstatat(fd_, name, &st, 0) != 0) {
        // A link that leads nowhere is no file of the area; one to a file that cannot
        // be looked at (no permission) is a message that cannot be read.
        const bool nowhere = errno == ENOENT || errno == ENOTDIR || errno == ELOOP;
        struct stat link {};
        const bool dangling =
            nowhere && ::fstatat(fd_, name, &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode);
        return {dangling ? Opened::Status::kNotRegular : Opened::Status::kFailed, nullptr};
      }
      if (!S_ISREG(st.st_mode)) return {Opened::Status::kNotRegular, nullptr};
    }
    // Not blocking, should the name have been given to a FIFO since it was listed.
    const int fd = OpenRetrying(fd_, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {Opened::Status::kFailed, nullptr};
    return {Opened::Status::kOpened, std::make_unique<PosixMessageFile>(fd, birth_)};
  }

 private:
  int fd_;
  BirthTimes birth_;
  std::vector<std::string> names_;
  std::vector<bool> regular_;  // the listing said: a plain file
};

}  // namespace

std::unique_ptr<MessageDirectory> OpenMessageDirectory(const std::string& path, BirthTimes birth) {
  const int fd = OpenRetrying(AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  auto directory = std::make_unique<PosixMessageDirectory>(fd, birth);
  if (!directory->List()) return nullptr;
  return directory;
}

}  // namespace vuno::platform
