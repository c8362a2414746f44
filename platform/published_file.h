// Publishing a whole file that other programs read at any moment (a web server serving
// the HTML page): the contents go into a fresh file beside it, which is renamed over
// the old one, so a reader sees the old file or the new one, never a part.
#pragma once

#include <string>
#include <string_view>

namespace vuno::platform {

// Writes `content` as the file `path`. A regular file (or none) is replaced through a
// fresh file in the same folder, synced, then renamed over it; an existing file keeps
// its permission bits (and owner, where the process may set it), a new one gets those
// a created file gets. Where no fresh file can be made there, an existing regular file
// is rewritten in place instead (and put back as it was when that fails). A path that
// names something else (a FIFO, a character device such as /dev/null) is written in
// place, opened without blocking, so a FIFO without a reader fails instead of hanging.
// Symbolic links are followed: the file they lead to is replaced, or made where they
// lead nowhere yet, and the links stay. Returns false when the contents were not
// stored; the old file is then untouched and no fresh file is left behind.
[[nodiscard]] bool PublishFile(const std::string& path, std::string_view content);

}  // namespace vuno::platform
