#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/file_identity.h"

namespace vuno::platform {

namespace {

constexpr int kMostLinks = 40;  // as the system follows at most about as many

std::optional<std::string> ReadLink(const std::string& path) {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return std::nullopt;
    if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(n));
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::optional<std::string> FinalLinkTarget(const std::string& path) {
  std::string at = path;
  for (int links = 0; links <= kMostLinks; ++links) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    const std::optional<std::string> content = ReadLink(at);
    if (!content || content->empty()) return at;
    if ((*content)[0] == '/') {
      at = *content;
    } else {
      // The folder the link lies in, as the system reaches it: its name is kept as
      // given, so ".." in the link is taken from where the link really is.
      const size_t slash = at.rfind('/');
      at = slash == std::string::npos ? *content : at.substr(0, slash + 1) + *content;
    }
  }
  return std::nullopt;
}

FileIdentity FileIdentity::OfPath(const std::string& path) {
  // One look for the names of a board, most of which name no file or no link.
  FileIdentity identity;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return OfAbsentPath(path);
  if (S_ISLNK(st.st_mode)) {
    const std::optional<std::string> target = FinalLinkTarget(path);
    if (!target) return identity;
    identity.target_ = *target;
    if (::stat(target->c_str(), &st) != 0) {
      identity.resolvable_ = true;
      return identity;
    }
  } else {
    identity.target_ = path;
  }
  identity.resolvable_ = true;
  identity.exists_ = true;
  identity.device_ = st.st_dev;
  identity.inode_ = st.st_ino;
  identity.links_ = st.st_nlink;
  return identity;
}

FileIdentity FileIdentity::OfAbsentPath(const std::string& path) {
  FileIdentity identity;
  identity.resolvable_ = true;
  identity.target_ = path;
  return identity;
}

FileIdentity FileIdentity::Folder() const {
  if (!resolvable_ || target_.empty()) return FileIdentity();
  const size_t slash = target_.rfind('/');
  if (slash == std::string::npos) return OfPath(".");
  return OfPath(slash == 0 ? "/" : target_.substr(0, slash + 1));
}

FileIdentity FileIdentity::OfOpenFile(int fd) {
  FileIdentity identity;
  struct stat st {};
  if (::fstat(fd, &st) == 0) {
    identity.exists_ = true;
    identity.resolvable_ = true;
    identity.device_ = st.st_dev;
    identity.inode_ = st.st_ino;
    identity.links_ = st.st_nlink;
  }
  return identity;
}

const std::string& FileIdentity::Canonical() const {
  if (!canonical_) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(target_, error);
    if (!error) absolute = std::filesystem::weakly_canonical(absolute, error);
    canonical_ = error ? target_ : absolute.string();
  }
  return *canonical_;
}

std::string FileIdentity::LastPart() const {
  const size_t slash = target_.rfind('/');
  return slash == std::string::npos ? target_ : target_.substr(slash + 1);
}

bool FileIdentity::SameFileAs(const FileIdentity& other) const {
  if (!resolvable_ || !other.resolvable_ || exists_ != other.exists_) return false;
  if (exists_) return device_ == other.device_ && inode_ == other.inode_;
  // Two names of files still to be made are one when their folders are one folder and
  // their last parts are equal.
  const std::string mine = LastPart();
  const std::string theirs = other.LastPart();
  const bool plain = mine != "." && mine != ".." && !mine.empty() && theirs != "." && theirs != ".." &&
                     !theirs.empty();
  if (plain && mine != theirs) return false;
  return Canonical() == other.Canonical();
}

}  // namespace vuno::platform
