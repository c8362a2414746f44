/*
 * Both loops carry on after a short transfer or EINTR, until the whole count is moved or the call
 * fails or gives 0.
 */
#include <unistd.h>

#include <cerrno>

#include "platform/fd_io.h"

namespace vuno::platform {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

size_t ReadAllAt(int fd, uint64_t offset, unsigned char* dst, size_t n) {
  size_t got = 0;
  while (got < n) {
    const ssize_t r = ::pread(fd, dst + got, n - got, static_cast<off_t>(offset + got));
    if (r < 0 && errno == EINTR) continue;
    // The end of the file and an error look alike to the caller: a smaller count.
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  return got;
}

}  // namespace vuno::platform
