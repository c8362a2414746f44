// Replacing a small file's contents so that a failure at any point leaves either the
// old or the new contents, never a mix: the new contents go into a fresh file beside
// it, which is then renamed over it (mode and owner kept). The rename happens only
// while the path still names the file that was read, and a run ended by SIGTERM,
// SIGINT or SIGHUP takes the fresh file with it.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace vuno::platform {

// The writing seam: tests fail the N-th write.
struct ReplaceIo {
  std::function<ssize_t(int fd, const char* bytes, size_t n, off_t offset)> write_at;
  bool allow_fresh_file = true;  // false: always rewrite in place
  std::function<void()> on_fresh_file;  // tests: called once the fresh file exists
};

// Replaces the contents of `path`, open as `fd`, which must be a plain file, still
// named by `path`, and still hold exactly `old_content` (otherwise nothing is changed:
// a short read must never shorten the file, a replaced file is the sysop's). Where no file can be made beside it, the file is rewritten in place from
// the first byte that changes, and put back as it was when a write fails. Returns
// false when the new contents were not stored.
bool ReplaceFileContents(const std::string& path, int fd, std::string_view old_content,
                         std::string_view content, const ReplaceIo& io = {});

}  // namespace vuno::platform
