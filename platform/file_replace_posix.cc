#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <iterator>
#include <string>

#include "platform/file_replace.h"
#include "platform/fresh_file.h"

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

// True while `path` still names the file open as `fd`: a sysop who saved an edited
// configuration during the run (a new file renamed over the old) keeps the edit.
bool StillNames(const std::string& path, const struct stat& opened) {
  struct stat now {};
  return ::stat(path.c_str(), &now) == 0 && now.st_dev == opened.st_dev && now.st_ino == opened.st_ino;
}

// A signal that would end the run while the file is rewritten in place waits for the
// rewrite's end (the write, the cut, the sync): ended between the write and the cut,
// a shorter configuration would keep the old file's last bytes behind its own. A
// signal the caller ignores stays ignored.
constexpr int kDeferredSignals[] = {SIGTERM, SIGINT, SIGHUP};
std::atomic<int> deferred_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler stores it");

extern "C" void DeferSignal(int signal_number) { deferred_signal.store(signal_number); }

// Process-wide handlers, swapped only while the run's one thread that stores the
// configuration rewrites it; no fresh file exists then, whose handlers these replace.
class SignalsDeferred {
 public:
  SignalsDeferred() {
    deferred_signal.store(0);
    for (size_t i = 0; i < std::size(kDeferredSignals); ++i) {
      struct sigaction current {};
      installed_[i] = false;
      if (::sigaction(kDeferredSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
      struct sigaction action {};
      action.sa_handler = DeferSignal;
      // The rewrite's calls go on where a signal came; none of them is to fail for it.
      action.sa_flags = SA_RESTART;
      sigemptyset(&action.sa_mask);
      installed_[i] = ::sigaction(kDeferredSignals[i], &action, &old_[i]) == 0;
    }
  }
  ~SignalsDeferred() {
    for (size_t i = 0; i < std::size(kDeferredSignals); ++i) {
      if (installed_[i]) ::sigaction(kDeferredSignals[i], &old_[i], nullptr);
    }
    if (const int signal_number = deferred_signal.exchange(0)) (void)::raise(signal_number);
  }
  SignalsDeferred(const SignalsDeferred&) = delete;
  SignalsDeferred& operator=(const SignalsDeferred&) = delete;

 private:
  struct sigaction old_[std::size(kDeferredSignals)];
  bool installed_[std::size(kDeferredSignals)];
};

bool CutTo(int fd, size_t size) {
  int cut;
  do {
    cut = ::ftruncate(fd, static_cast<off_t>(size));
  } while (cut != 0 && errno == EINTR);
  return cut == 0;
}

bool ReplaceInPlace(const WriteAt& write_at, int fd, std::string_view old_content,
                    std::string_view content) {
  const SignalsDeferred deferred;
  size_t first = 0;
  while (first < old_content.size() && first < content.size() && old_content[first] == content[first]) {
    ++first;
  }
  const bool stored =
      WriteAllAt(write_at, fd, content.substr(first), static_cast<off_t>(first)) &&
      (content.size() >= old_content.size() || CutTo(fd, content.size()));
  if (!stored) {
    // Put the old bytes back: a half-written configuration would lose the sysop's lines.
    (void)WriteAllAt(write_at, fd, old_content.substr(first), static_cast<off_t>(first));
    (void)CutTo(fd, old_content.size());
  }
  int synced;
  do {
    synced = ::fsync(fd);
  } while (synced != 0 && errno == EINTR);
  return synced == 0 && stored;
}

}  // namespace

bool ReplaceFileContents(const std::string& path, int fd, std::string_view old_content,
                         std::string_view content, const ReplaceIo& io) {
  const WriteAt write_at = io.write_at ? io.write_at : WriteAt(
      [](int out, const char* bytes, size_t n, off_t offset) { return ::pwrite(out, bytes, n, offset); });
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<uint64_t>(st.st_size) != old_content.size()) {
    return false;
  }

  // The fresh file goes beside the real file, also when `path` is a symbolic link.
  char resolved[PATH_MAX];
  const std::string target = ::realpath(path.c_str(), resolved) != nullptr ? resolved : path;
  if (!StillNames(target, st)) return false;
  if (!io.allow_fresh_file) return ReplaceInPlace(write_at, fd, old_content, content);
  FreshFile fresh(target, 0600);
  if (fresh.fd() < 0) return ReplaceInPlace(write_at, fd, old_content, content);
  fresh.KeepModeAndOwner(st);
  if (io.on_fresh_file) io.on_fresh_file();
  return WriteAllAt(write_at, fresh.fd(), content, 0) && ::fsync(fresh.fd()) == 0 &&
         StillNames(target, st) && fresh.RenameTo(target);
}

}  // namespace vuno::platform
