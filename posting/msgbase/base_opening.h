// Opening the files of a base by its path, for the formats whose bases are files named
// by a path and a suffix: each suffix under its upper-case spelling or the lower-case
// one that tossers on Unix-like systems create, and the byte-0 lock writers take.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/squish_file.h"
#include "posting/msgbase/lock_result.h"

namespace vuno::msgbase {

// How long a writer waits for another writer's lock, as the other tools writing these
// bases do.
inline constexpr std::chrono::milliseconds kLockWait{5000};

enum class BaseFilesError {
  kNone,
  kNotFound,    // a file of the base is under neither suffix
  kCannotOpen,  // a file exists but cannot be opened read-write as a plain file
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

}  // namespace vuno::msgbase
