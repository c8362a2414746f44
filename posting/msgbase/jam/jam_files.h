// The real files of a JAM base behind the JamIo seam: the .JHR, .JDT and .JDX found by
// the base path, opened read-write. Where both spellings of the header file exist, the
// one modified last decides the spelling; otherwise upper-case suffixes come first,
// then the lower-case ones that tossers on Unix-like systems create.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "posting/msgbase/base_opening.h"
#include "posting/msgbase/jam/jam_io.h"

namespace vuno::msgbase {

struct OpenedJamFiles {
  std::unique_ptr<JamIo> io;  // null on failure
  BaseFilesError error = BaseFilesError::kNone;
  std::string header_path;  // the header file opened, or the name tried first
};

[[nodiscard]] OpenedJamFiles OpenJamFiles(const std::string& base_path,
                                          std::chrono::milliseconds lock_wait = kLockWait);

// Whether `base_path` names a JAM base: a header file exists under either spelling.
[[nodiscard]] bool JamHeaderExists(const std::string& base_path);

}  // namespace vuno::msgbase
