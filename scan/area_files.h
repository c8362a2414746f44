// Which file of an area the scan reads: the Squish data file, or where none opens the
// JAM header file, each under its upper- or lower-case suffix. Where both spellings
// exist, the one modified last is taken: a stale copy under the other name must not
// hide the live base.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/byte_source.h"
#include "common/newer_spelling.h"

namespace vuno::scan {

// Opens a data file for reading; null when it cannot be opened. `not_found` tells
// whether no file of that name exists.
using DataFileOpener =
    std::function<std::unique_ptr<ByteSource>(const std::string& path, bool* not_found)>;

enum class BaseFormat { kSquish, kJam };

struct OpenedAreaFile {
  std::unique_ptr<ByteSource> file;  // null when no file of the area opens
  std::string path;                  // the file opened, or the ".SQD" name when none did
  BaseFormat format = BaseFormat::kSquish;
};

// Opens the file of the area at `base` (the path without suffix). Without
// `modified_time` the upper-case spelling always comes first.
[[nodiscard]] OpenedAreaFile OpenAreaFile(const std::string& base, const DataFileOpener& open,
                                          const ModifiedTimeReader& modified_time);

}  // namespace vuno::scan
