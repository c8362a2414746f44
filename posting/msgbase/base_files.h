// The real files of a Squish base behind the BaseIo seam: the .SQD/.SQI pair found by
// its base path, opened read-write. Upper-case suffixes are tried first; when no file of
// that name exists, the lower-case ones that tossers on Unix-like systems create.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "posting/msgbase/base_io.h"

namespace vuno::msgbase {

// How long a writer waits for another writer's lock, as the other Squish tools do.
inline constexpr std::chrono::milliseconds kLockWait{5000};

enum class BaseFilesError {
  kNone,
  kNotFound,    // no data or no index file under either suffix
  kCannotOpen,  // a file exists but cannot be opened read-write as a plain file
};

struct OpenedBaseFiles {
  std::unique_ptr<BaseIo> io;  // null on failure
  BaseFilesError error = BaseFilesError::kNone;
  std::string data_path;   // the data file opened, or the upper-case name when none was
  std::string index_path;  // likewise for the index
};

[[nodiscard]] OpenedBaseFiles OpenBaseFiles(const std::string& base_path,
                                            std::chrono::milliseconds lock_wait = kLockWait);

}  // namespace vuno::msgbase
