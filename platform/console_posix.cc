#include <unistd.h>

#include <cerrno>

#include "platform/console.h"

namespace vuno::platform {

namespace {

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

void WriteStandardOutput(std::string_view text) { WriteAll(STDOUT_FILENO, text); }
void WriteStandardError(std::string_view text) { WriteAll(STDERR_FILENO, text); }

}  // namespace vuno::platform
