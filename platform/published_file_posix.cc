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

StagedFile::StagedFile(const std::string& path, std::string content) : path_(path) {
  if (path.empty()) return;  // names no file, like an empty LogFile
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    in_place_ = true;
    content_ = std::move(content);
    ready_ = true;
    return;
  }
  // The fresh file goes beside the file itself, also when `path` is a symbolic link.
  char resolved[PATH_MAX];
  if (exists && ::realpath(path.c_str(), resolved) != nullptr) path_ = resolved;
  fresh_ = std::make_unique<FreshFile>(path_, 0666);
  if (fresh_->fd() < 0) return;
  if (exists) fresh_->KeepModeAndOwner(st);
  ready_ = WriteAll(fresh_->fd(), content) && ::fsync(fresh_->fd()) == 0;
}

StagedFile::~StagedFile() = default;

bool StagedFile::Publish() {
  if (!ready_) return false;
  ready_ = false;
  if (in_place_) return WriteInPlace(path_, content_);
  return fresh_->RenameTo(path_);
}

bool PublishFile(const std::string& path, std::string_view content) {
  StagedFile file(path, std::string(content));
  return file.Publish();
}

}  // namespace vuno::platform
