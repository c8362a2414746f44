// *.MSG directories of the file system behind the MessageDirectory seam. The listing
// keeps each entry's type as the directory reports it, so that a plain file costs no
// look-up of its own before it is opened; entries of any other or unknown type are
// looked at first and opened only when they turn out to be plain files.
#pragma once

#include <memory>
#include <string>

#include "common/message_directory.h"

namespace vuno::platform {

// kNone reads every file as if the file system kept no birth time, as some do.
enum class BirthTimes { kAsReported, kNone };

// Lists the directory `path`. Null when it is no directory or cannot be listed.
[[nodiscard]] std::unique_ptr<MessageDirectory> OpenMessageDirectory(const std::string& path,
                                                                     BirthTimes birth = BirthTimes::kAsReported);

}  // namespace vuno::platform
