#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <iterator>
#include <mutex>

#include "platform/fresh_file.h"
#include "platform/fresh_name.h"

namespace vuno::platform {

namespace {

// The names of the fresh files that exist, for the signal handler; a slot is in use
// while its flag is set. Threads take and give back slots under the mutex; the
// handler only reads, and a flag is set only once its name is complete.
constexpr size_t kSlots = 8;
char fresh_paths[kSlots][PATH_MAX + 64];
std::atomic<bool> slot_used[kSlots];
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler reads the flags");
std::mutex slots_mutex;
size_t slots_taken = 0;  // under the mutex
bool ending = false;     // under the mutex: the process is ending, no more fresh files
constexpr int kCleanupSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction old_actions[std::size(kCleanupSignals)];
bool installed[std::size(kCleanupSignals)];

void RemoveAll() {
  for (size_t i = 0; i < kSlots; ++i) {
    if (slot_used[i].load()) (void)::unlink(fresh_paths[i]);
  }
}

extern "C" void RemoveFreshFileAndDie(int signal_number) {
  RemoveAll();
  // SA_RESETHAND has put the default action back; it takes effect once this returns.
  (void)::raise(signal_number);
}

void InstallHandlers() {
  for (size_t i = 0; i < std::size(kCleanupSignals); ++i) {
    struct sigaction current {};
    ::sigaction(kCleanupSignals[i], nullptr, &current);
    installed[i] = false;
    // A signal the caller chose to ignore (nohup) stays ignored.
    if (current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RemoveFreshFileAndDie;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    installed[i] = ::sigaction(kCleanupSignals[i], &action, &old_actions[i]) == 0;
  }
}

void RestoreHandlers() {
  for (size_t i = 0; i < std::size(kCleanupSignals); ++i) {
    if (installed[i]) ::sigaction(kCleanupSignals[i], &old_actions[i], nullptr);
    installed[i] = false;
  }
}

std::string FreshName(const std::string& target, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  return FreshFileName(target, ::getpid(), counter++, attempt);
}

}  // namespace

FreshFile::FreshFile(const std::string& target, mode_t create_mode) {
  RemoveAbandonedFreshFiles(target);
  sigset_t cleanup, old_mask;
  sigemptyset(&cleanup);
  for (int s : kCleanupSignals) sigaddset(&cleanup, s);
  // Blocked until the name is known to the handler, so no signal can fall between.
  ::pthread_sigmask(SIG_BLOCK, &cleanup, &old_mask);
  {
    std::lock_guard lock(slots_mutex);
    for (size_t i = 0; i < kSlots && slot_ < 0 && !ending; ++i) {
      if (!slot_used[i].load()) slot_ = static_cast<int>(i);
    }
    if (slot_ >= 0) {
      if (slots_taken++ == 0) InstallHandlers();
      for (unsigned attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        path_ = FreshName(target, attempt);
        if (path_.size() >= sizeof fresh_paths[0]) break;
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, create_mode);
        if (fd_ < 0 && errno != EEXIST) break;
      }
      if (fd_ >= 0) {
        ::memcpy(fresh_paths[slot_], path_.c_str(), path_.size() + 1);
        slot_used[slot_].store(true);
      } else {
        GiveBackSlot();
      }
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
}

// Under the mutex.
void FreshFile::GiveBackSlot() {
  slot_used[slot_].store(false);
  slot_ = -1;
  if (--slots_taken == 0) RestoreHandlers();
}

FreshFile::~FreshFile() {
  (void)Close();
  if (slot_ < 0) return;
  if (!kept_) ::unlink(path_.c_str());
  std::lock_guard lock(slots_mutex);
  GiveBackSlot();
}

void RemoveFreshFiles() {
  std::lock_guard lock(slots_mutex);
  ending = true;  // a thread that would make one now would leave it behind
  RemoveAll();
}

void FreshFile::KeepModeAndOwner(const struct stat& old) {
  (void)::fchmod(fd_, old.st_mode & 07777);
  if (::fchown(fd_, old.st_uid, old.st_gid) != 0) {
    // Only root may give the file away; an ordinary user keeps their own file.
  }
}

bool FreshFile::Close() {
  if (fd_ < 0) return true;
  const bool closed = ::close(fd_) == 0 || errno == EINTR;
  fd_ = -1;
  return closed;
}

bool FreshFile::RenameTo(const std::string& target) {
  if (slot_ < 0 || !Close() || ::rename(path_.c_str(), target.c_str()) != 0) return false;
  kept_ = true;
  return true;
}

FreshFile::Link FreshFile::LinkTo(const std::string& target) {
  if (slot_ < 0 || !Close()) return Link::kFailed;
  if (::link(path_.c_str(), target.c_str()) == 0) return Link::kLinked;
  return errno == EEXIST ? Link::kTaken : Link::kFailed;
}

}  // namespace vuno::platform
