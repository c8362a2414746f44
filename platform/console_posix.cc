/*
 * Sends console text to descriptors 1 and 2 through WriteAll, and holds two process-wide setups
 * for descriptors and signals.
 */
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/console.h"
#include "platform/fd_io.h"

namespace vuno::platform {

void SecureStandardStreams() {
  // Ascending order matters: with 0 and 2 closed, 0 is filled first, so the open for 2 returns 2.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open() takes the lowest free number, which is this one.
    int opened;
    do {
      opened = ::open("/dev/null", O_RDWR);
    } while (opened < 0 && errno == EINTR);
    if (opened >= 0 && opened != fd) ::close(opened);
  }
}

void KeepWriteFailuresAsErrors() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  // With these ignored, write() fails with EPIPE or EFBIG instead.
  for (const int signal : {SIGPIPE, SIGXFSZ}) ::sigaction(signal, &ignore, nullptr);
}

bool WriteStandardOutput(std::string_view text) { return WriteAll(STDOUT_FILENO, text); }
bool WriteStandardError(std::string_view text) { return WriteAll(STDERR_FILENO, text); }

}  // namespace vuno::platform
