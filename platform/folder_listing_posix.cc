#include "platform/folder_listing.h"

#include <dirent.h>

#include <cerrno>

#include <memory>

namespace vuno::platform {

std::optional<std::vector<FolderEntry>> ListFolder(const std::string& path) {
  const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(path.c_str()), &::closedir);
  if (folder == nullptr) return std::nullopt;
  std::vector<FolderEntry> entries;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(folder.get());
    // A listing cut short by an error would tell of names that exist as absent.
    if (entry == nullptr) return errno == 0 ? std::optional(std::move(entries)) : std::nullopt;
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    entries.push_back({name, entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN});
  }
}

}  // namespace vuno::platform
