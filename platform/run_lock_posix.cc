#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/run_lock.h"

namespace vuno::platform {

RunLock LockWorkingDirectory(std::chrono::milliseconds patience) {
  int fd;
  do {
    fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  // A directory the run may search but not read cannot be opened to lock; its files
  // are still the sysop's, so the run goes on as it always did.
  if (fd < 0) return RunLock::kNotHeld;
  const auto give_up = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return RunLock::kHeld;  // fd stays open until the end
    if (errno != EWOULDBLOCK && errno != EINTR) {
      // A file system without locks: waiting cannot help.
      ::close(fd);
      return RunLock::kNotHeld;
    }
    if (std::chrono::steady_clock::now() >= give_up) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ::close(fd);
  return RunLock::kBusy;
}

}  // namespace vuno::platform
