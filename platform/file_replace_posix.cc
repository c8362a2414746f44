#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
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

// True while `path` still names the file open as `fd`: a sysop who saved an edited
// configuration during the run (a new file renamed over the old) keeps the edit.
bool StillNames(const std::string& path, const struct stat& opened) {
  struct stat now {};
  return ::stat(path.c_str(), &now) == 0 && now.st_dev == opened.st_dev && now.st_ino == opened.st_ino;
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

// The fresh file's name, for the signal handler: a run ended by SIGTERM, SIGINT or
// SIGHUP while the file exists must not leave it beside the configuration.
char fresh_path[PATH_MAX + 16];
volatile sig_atomic_t fresh_path_set = 0;
constexpr int kCleanupSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void RemoveFreshFileAndDie(int signal_number) {
  if (fresh_path_set != 0) (void)::unlink(fresh_path);
  // SA_RESETHAND has put the default action back; it takes effect once this returns.
  (void)::raise(signal_number);
}

// Creates the fresh file beside `target` and arms the handler for it; the handler
// is taken down and the old actions put back by the destructor.
class FreshFile {
 public:
  explicit FreshFile(const std::string& target) : path_(target + ".XXXXXX") {
    if (path_.size() >= sizeof fresh_path) return;
    sigset_t cleanup;
    sigemptyset(&cleanup);
    for (int s : kCleanupSignals) sigaddset(&cleanup, s);
    // Blocked until the name is known to the handler, so no signal can fall between.
    ::pthread_sigmask(SIG_BLOCK, &cleanup, &old_mask_);
    for (size_t i = 0; i < std::size(kCleanupSignals); ++i) {
      struct sigaction current {};
      ::sigaction(kCleanupSignals[i], nullptr, &current);
      // A signal the caller chose to ignore (nohup) stays ignored.
      if (current.sa_handler == SIG_IGN) continue;
      struct sigaction action {};
      action.sa_handler = RemoveFreshFileAndDie;
      action.sa_flags = SA_RESETHAND;
      sigemptyset(&action.sa_mask);
      installed_[i] = ::sigaction(kCleanupSignals[i], &action, &old_actions_[i]) == 0;
    }
    fd_ = ::mkstemp(path_.data());
    if (fd_ >= 0) {
      ::memcpy(fresh_path, path_.c_str(), path_.size() + 1);
      fresh_path_set = 1;
    }
    ::pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
  }

  ~FreshFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!kept_ && fd_ >= 0) ::unlink(path_.c_str());
    fresh_path_set = 0;
    for (size_t i = 0; i < std::size(kCleanupSignals); ++i) {
      if (installed_[i]) ::sigaction(kCleanupSignals[i], &old_actions_[i], nullptr);
    }
  }
  FreshFile(const FreshFile&) = delete;
  FreshFile& operator=(const FreshFile&) = delete;

  int fd() const { return fd_; }
  // Renames the fresh file to `target`; false (and the fresh file removed) on failure.
  bool RenameTo(const std::string& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) return false;
    kept_ = true;
    return true;
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool kept_ = false;
  sigset_t old_mask_{};
  bool installed_[std::size(kCleanupSignals)] = {};
  struct sigaction old_actions_[std::size(kCleanupSignals)] = {};
};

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
  FreshFile fresh(target);
  if (fresh.fd() < 0) return ReplaceInPlace(write_at, fd, old_content, content);
  (void)::fchmod(fresh.fd(), st.st_mode & 07777);
  if (::fchown(fresh.fd(), st.st_uid, st.st_gid) != 0) {
    // Only root may give the file away; an ordinary user keeps their own file.
  }
  if (io.on_fresh_file) io.on_fresh_file();
  return WriteAllAt(write_at, fresh.fd(), content, 0) && ::fsync(fresh.fd()) == 0 &&
         StillNames(target, st) && fresh.RenameTo(target);
}

}  // namespace vuno::platform
