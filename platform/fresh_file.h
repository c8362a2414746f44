// A fresh file beside a file it is to replace by a rename, so that readers and a crash
// see the old file or the new one, never a part. The fresh file is removed when it is
// not renamed, and also when SIGTERM, SIGINT or SIGHUP end the process while it exists
// (a signal the process ignores stays ignored), or when the process ends through
// EndProcess. Threads may each have one; up to eight exist at a time.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace vuno::platform {

class FreshFile {
 public:
  // Creates "<target>.new-..." with `create_mode` (less the umask); fd() < 0 when no
  // file can be made there.
  FreshFile(const std::string& target, mode_t create_mode);
  ~FreshFile();
  FreshFile(const FreshFile&) = delete;
  FreshFile& operator=(const FreshFile&) = delete;

  int fd() const { return fd_; }
  // Gives the fresh file the permission bits of `old` and, where the process may set
  // it, its owner.
  void KeepModeAndOwner(const struct stat& old);
  // Closes the file; false when the close reported a failed write.
  bool Close();
  // Closes the file if still open and renames it to `target`; false (and the fresh
  // file removed) when either fails.
  bool RenameTo(const std::string& target);
  // Gives the fresh file the name `target` as well, never replacing a file of that
  // name (kTaken then); the fresh name still goes with the object.
  enum class Link { kLinked, kTaken, kFailed };
  Link LinkTo(const std::string& target);

 private:
  void GiveBackSlot();

  std::string path_;
  int fd_ = -1;
  int slot_ = -1;  // the handler's record of the name; -1 when there is no file
  bool kept_ = false;
};

// Removes every fresh file that exists; safe in a signal handler and while other
// threads hold fresh files, for a process that is about to end.
void RemoveFreshFiles();

}  // namespace vuno::platform
