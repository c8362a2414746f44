// The real directory of a *.MSG area behind the MsgIo seam.
#pragma once

#include <memory>
#include <string>

#include "posting/msgbase/msg/msg_io.h"

namespace vuno::msgbase {

// Whether `path` names a directory.
[[nodiscard]] bool IsMsgDirectory(const std::string& path);

// The area in the directory `path`; null when it is no directory.
[[nodiscard]] std::unique_ptr<MsgIo> OpenMsgDirectory(const std::string& path);

}  // namespace vuno::msgbase
