// The real files of a Squish base behind the BaseIo seam: the .SQD/.SQI pair found by
// its base path, opened read-write. Upper-case suffixes are tried first; when no file of
// that name exists, the lower-case ones that tossers on Unix-like systems create. Where
// both spellings of the data file exist, the one modified last decides.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/squish_file.h"
#include "posting/msgbase/squish/base_io.h"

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

// Opens `base_path` + one suffix read-write: the lower-case one first when `lower_first`,
// the other when no file of the first name exists. `opened` names the file opened, or
// the name tried first; `error` says why none opened.
[[nodiscard]] std::unique_ptr<platform::SquishFile> OpenEitherSpelling(
    const std::string& base_path, const char* upper, const char* lower, bool lower_first,
    std::string* opened, BaseFilesError* error);

// The byte-0 lock of `file`, waiting up to `wait`.
[[nodiscard]] LockResult LockFirstByte(platform::SquishFile& file, std::chrono::milliseconds wait);

// True when both spellings of `base_path` + suffix exist and the lower-case one was
// modified later.
[[nodiscard]] bool LowerSpellingIsNewer(const std::string& base_path, const char* upper, const char* lower);

[[nodiscard]] OpenedBaseFiles OpenBaseFiles(const std::string& base_path,
                                            std::chrono::milliseconds lock_wait = kLockWait);

}  // namespace vuno::msgbase
