#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/file_replace.h"

namespace vuno::platform {

namespace {

using WriteAt = std::function<ssize_t(int, const char*, size_t, off_t)>;

bool WriteAllAt(const WriteAt& write_at, int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t n = write_at(fd, bytes.data(), bytes.size(), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
    offset += n;
  }
  return true;
}

bool ReplaceInPlace(const WriteAt& write_at, int fd, std::string_view old_content,
                    std::string_view content) {
  size_t first = 0;
  while (first < old_content.size() && first < content.size() && old_content[first] == content[first]) {
    ++first;
  }
  const bool stored =
      WriteAllAt(write_at, fd, content.substr(first), static_cast<off_t>(first)) &&
      (content.size() >= old_content.size() || ::ftruncate(fd, static_cast<off_t>(content.size())) == 0);
  if (!stored) {
    // Put the old bytes back: a half-written configuration would lose the sysop's lines.
    (void)WriteAllAt(write_at, fd, old_content.substr(first), static_cast<off_t>(first));
    (void)::ftruncate(fd, static_cast<off_t>(old_content.size()));
  }
  return ::fsync(fd) == 0 && stored;
}

}  // namespace

bool ReplaceFileContents(const std::string& path, int fd, std::string_view old_content,
                         std::string_view content, const ReplaceIo& io) {
  const WriteAt write_at = io.write_at ? io.write_at : WriteAt(
      [](int out, const char* bytes, size_t n, off_t offset) { return ::pwrite(out, bytes, n, offset); });
  struct stat st {};
  if (::fstat(fd, &st) != 0 || static_cast<uint64_t>(st.st_size) != old_content.size()) return false;

  // The fresh file goes beside the real file, also when `path` is a symbolic link.
  char resolved[PATH_MAX];
  const std::string target = ::realpath(path.c_str(), resolved) != nullptr ? resolved : path;
  std::string temp = target + ".XXXXXX";
  const int out = io.allow_fresh_file ? ::mkstemp(temp.data()) : -1;
  if (out < 0) return ReplaceInPlace(write_at, fd, old_content, content);
  (void)::fchmod(out, st.st_mode & 07777);
  if (::fchown(out, st.st_uid, st.st_gid) != 0) {
    // Only root may give the file away; an ordinary user keeps their own file.
  }
  const bool written = WriteAllAt(write_at, out, content, 0) && ::fsync(out) == 0;
  ::close(out);
  if (!written || ::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace vuno::platform
