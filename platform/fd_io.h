// Writing a whole buffer to a descriptor, and reading one at an offset, across short
// writes and reads and interruptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vuno::platform {

// False when a write failed or made no progress; the bytes before it were written.
[[nodiscard]] bool WriteAll(int fd, std::string_view bytes);

// Reads up to `n` bytes at `offset`; fewer only at the end of the file or at an error.
[[nodiscard]] size_t ReadAllAt(int fd, uint64_t offset, unsigned char* dst, size_t n);

}  // namespace vuno::platform
