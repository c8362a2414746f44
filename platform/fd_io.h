// Writing a whole buffer to a descriptor, across short writes and interruptions.
#pragma once

#include <string_view>

namespace vuno::platform {

// False when a write failed or made no progress; the bytes before it were written.
[[nodiscard]] bool WriteAll(int fd, std::string_view bytes);

}  // namespace vuno::platform
