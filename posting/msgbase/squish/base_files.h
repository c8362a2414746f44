// The real files of a Squish base behind the BaseIo seam: the .SQD/.SQI pair found by
// its base path, opened read-write. Upper-case suffixes are tried first; when no file of
// that name exists, the lower-case ones that tossers on Unix-like systems create. Where
// both spellings of the data file exist, the one modified last decides.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "posting/msgbase/base_opening.h"
#include "posting/msgbase/squish/base_io.h"

namespace vuno::msgbase {

struct OpenedBaseFiles {
  std::unique_ptr<BaseIo> io;  // null on failure
  BaseFilesError error = BaseFilesError::kNone;
  std::string data_path;   // the data file opened, or the upper-case name when none was
  std::string index_path;  // likewise for the index
};

[[nodiscard]] OpenedBaseFiles OpenBaseFiles(const std::string& base_path,
                                            std::chrono::milliseconds lock_wait = kLockWait);

}  // namespace vuno::msgbase
