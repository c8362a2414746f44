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

bool WriteAllAt(int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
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

bool ReplaceInPlace(int fd, std::string_view old_content, std::string_view content) {
  size_t first = 0;
  while (first < old_content.size() && first < content.size() && old_content[first] == content[first]) {
    ++first;
  }
  if (!WriteAllAt(fd, content.substr(first), static_cast<off_t>(first))) return false;
  if (content.size() < old_content.size() && ::ftruncate(fd, static_cast<off_t>(content.size())) != 0) {
    return false;
  }
  return ::fsync(fd) == 0;
}

}  // namespace

bool ReplaceFileContents(const std::string& path, int fd, std::string_view old_content,
                         std::string_view content) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || static_cast<uint64_t>(st.st_size) != old_content.size()) return false;

  // The fresh file goes beside the real file, also when `path` is a symbolic link.
  char resolved[PATH_MAX];
  const std::string target = ::realpath(path.c_str(), resolved) != nullptr ? resolved : path;
  std::string temp = target + ".XXXXXX";
  const int out = ::mkstemp(temp.data());
  if (out < 0) return ReplaceInPlace(fd, old_content, content);
  (void)::fchmod(out, st.st_mode & 07777);
  if (::fchown(out, st.st_uid, st.st_gid) != 0) {
    // Only root may give the file away; an ordinary user keeps their own file.
  }
  const bool written = WriteAllAt(out, content, 0) && ::fsync(out) == 0;
  ::close(out);
  if (!written || ::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace vuno::platform
