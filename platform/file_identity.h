// Which file a path names once symbolic links are followed, and whether two paths (or
// a path and an open file) name the same file: by device and inode where both exist,
// otherwise by their canonical paths, so that a name of a file still to be made is
// matched too.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace vuno::platform {

// Where the symbolic links that `path` names lead: the path of the first thing on the
// way that is no link (`path` itself when it is none), also when nothing exists there
// yet. A relative link is taken from the folder of the link. Empty after 40 links
// (a loop).
[[nodiscard]] std::optional<std::string> FinalLinkTarget(const std::string& path);

class FileIdentity {
 public:
  static FileIdentity OfPath(const std::string& path);
  // A path that names nothing, known so from a listing of its folder: what OfPath
  // gives for it, without a look of its own.
  static FileIdentity OfAbsentPath(const std::string& path);
  // An open file, whatever its name now: it exists, so only its device and inode count.
  static FileIdentity OfOpenFile(int fd);

  bool exists() const { return exists_; }
  // How many names the file has in the file system (0 where it does not exist).
  uint64_t links() const { return links_; }
  // The folder that holds the file, or would hold it once made: where the links lead.
  // Names no file for an open file.
  FileIdentity Folder() const;
  // The last part of the path where the links lead: canonical paths can only be equal
  // when these are.
  std::string LastPart() const;
  // True when both name one file: both exist and are one, or neither exists yet and
  // both are one name. A path whose links cannot be followed (a loop) names no file.
  bool SameFileAs(const FileIdentity& other) const;

 private:
  // The canonical form of `target_` (its folders resolved), made when first asked for.
  const std::string& Canonical() const;

  bool exists_ = false;
  bool resolvable_ = false;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  uint64_t links_ = 0;
  std::string target_;  // FinalLinkTarget of the path; empty for an open file
  mutable std::optional<std::string> canonical_;
};

}  // namespace vuno::platform
