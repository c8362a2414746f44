// What the file system says about a file without reading it: its size and when it was
// last modified.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vuno::platform {

// The size of the open file `fd`; empty when it cannot be had.
std::optional<uint64_t> SizeOfOpenFile(int fd);

// When the file at `path` was last modified, in nanoseconds since 1970; empty when
// there is no such file (or it cannot be looked at).
std::optional<int64_t> ModifiedTime(const std::string& path);

// The same for a plain file only (links followed): empty for a folder, a FIFO or a
// device, so that such a thing named like a base never wins over the base's file of
// the other letter case.
std::optional<int64_t> PlainFileModifiedTime(const std::string& path);

}  // namespace vuno::platform
