// Which file of an area the scan reads: the Squish data file, or where none opens the
// JAM header file, each under its upper- or lower-case suffix; where neither opens, the
// *.MSG directory the path names. Where both spellings exist, the one modified last is
// taken: a stale copy under the other name must not hide the live base.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/byte_source.h"
#include "common/message_directory.h"
#include "common/newer_spelling.h"

namespace vuno::scan {

// Opens a data file for reading; null when it cannot be opened. `not_found` tells
// whether no file of that name exists.
using DataFileOpener =
    std::function<std::unique_ptr<ByteSource>(const std::string& path, bool* not_found)>;

// Lists a *.MSG directory; null when it is none or cannot be listed.
using MessageDirectoryOpener = std::function<std::unique_ptr<MessageDirectory>(const std::string& path)>;

enum class BaseFormat { kSquish, kJam, kMsg };

struct OpenedAreaFile {
  std::unique_ptr<ByteSource> file;  // null when no file of the area opens, and for kMsg
  std::unique_ptr<MessageDirectory> directory;  // kMsg only
  // The file opened, the directory with a "/" at its end, or the ".SQD" name when none
  // opened.
  std::string path;
  BaseFormat format = BaseFormat::kSquish;

  bool opened() const { return file != nullptr || directory != nullptr; }
};

// Opens the file of the area at `base` (the path without suffix). Without
// `modified_time` the upper-case spelling always comes first; without `open_directory`
// no *.MSG area is looked for.
[[nodiscard]] OpenedAreaFile OpenAreaFile(const std::string& base, const DataFileOpener& open,
                                          const ModifiedTimeReader& modified_time,
                                          const MessageDirectoryOpener& open_directory = {});

}  // namespace vuno::scan
