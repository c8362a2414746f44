#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/fd_io.h"
#include "platform/file_identity.h"
#include "platform/file_replace.h"
#include "platform/fresh_file.h"
#include "platform/published_file.h"

namespace vuno::platform {

namespace {

int OpenWithoutBlocking(const std::string& path, int access) {
  const int fd = ::open(path.c_str(), access | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return fd;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool WriteInPlace(const std::string& path, std::string_view content) {
  const int fd = OpenWithoutBlocking(path, O_WRONLY);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, content);
  return ::close(fd) == 0 && written;
}

// The whole file at the descriptor's start, or false when it cannot be read.
bool ReadWhole(int fd, const struct stat& st, std::string* bytes) {
  bytes->resize(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < bytes->size()) {
    const ssize_t n = ::pread(fd, bytes->data() + done, bytes->size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Where no file can be made beside it (a folder the run may not write, holding a
// report it may), the report is rewritten where it stands, and put back as it was
// when that fails; a reader may then meet a part of the page, which is still better
// than a page that is never brought up to date.
bool RewriteInPlace(const std::string& target, const struct stat& found, std::string_view content) {
  const int fd = OpenWithoutBlocking(target, O_RDWR);
  if (fd < 0) return false;
  struct stat st {};
  std::string old_content;
  const bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == found.st_dev &&
                    st.st_ino == found.st_ino && ReadWhole(fd, st, &old_content);
  ReplaceIo in_place;
  in_place.allow_fresh_file = false;
  const bool stored = same && ReplaceFileContents(target, fd, old_content, content, in_place);
  return ::close(fd) == 0 && stored;
}

}  // namespace

bool PublishFile(const std::string& path, std::string_view content) {
  if (path.empty()) return false;  // names no file, like an empty LogFile
  // The fresh file goes beside the file the links lead to, and is renamed to that
  // name, so the links stay; also where the file is still to be made.
  const std::optional<std::string> target = FinalLinkTarget(path);
  if (!target) return false;
  struct stat st {};
  const bool exists = ::stat(target->c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return WriteInPlace(*target, content);

  FreshFile fresh(*target, 0666);
  if (fresh.fd() < 0) return exists && RewriteInPlace(*target, st, content);
  if (exists) fresh.KeepModeAndOwner(st);
  return WriteAll(fresh.fd(), content) && ::fsync(fresh.fd()) == 0 && fresh.RenameTo(*target);
}

}  // namespace vuno::platform
