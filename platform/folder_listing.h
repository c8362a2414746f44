// The names a folder holds, read in one pass: a run that must know which of many
// names in one folder exist asks the folder once instead of looking up every name.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vuno::platform {

struct FolderEntry {
  std::string name;
  // A symbolic link, or an entry whose type the file system does not tell.
  bool may_be_link = false;
};

// Every entry of the folder `path` but "." and ".."; empty when it is no folder or
// cannot be read.
[[nodiscard]] std::optional<std::vector<FolderEntry>> ListFolder(const std::string& path);

}  // namespace vuno::platform
