#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/fd_io.h"
#include "platform/fresh_file.h"
#include "platform/published_file.h"

namespace vuno::platform {

namespace {

bool WriteInPlace(const std::string& path, std::string_view content) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  const bool written = WriteAll(fd, content);
  return ::close(fd) == 0 && written;
}

}  // namespace

bool PublishFile(const std::string& path, std::string_view content) {
  if (path.empty()) return false;  // names no file, like an empty LogFile
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return WriteInPlace(path, content);

  // The fresh file goes beside the file itself, also when `path` is a symbolic link.
  char resolved[PATH_MAX];
  const std::string target = exists && ::realpath(path.c_str(), resolved) != nullptr ? resolved : path;
  FreshFile fresh(target, 0666);
  if (fresh.fd() < 0) return false;
  if (exists) fresh.KeepModeAndOwner(st);
  return WriteAll(fresh.fd(), content) && ::fsync(fresh.fd()) == 0 && fresh.RenameTo(target);
}

}  // namespace vuno::platform
