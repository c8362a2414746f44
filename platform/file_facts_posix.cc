/*
 * One stat or fstat call answers each question, and a failed call becomes an empty optional.
 */
#include <sys/stat.h>

#include "platform/file_facts.h"

namespace vuno::platform {

std::optional<uint64_t> SizeOfOpenFile(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size < 0) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

namespace {

std::optional<int64_t> ModifiedTimeOf(const std::string& path, bool plain_only) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || (plain_only && !S_ISREG(st.st_mode))) return std::nullopt;
  // The seconds are widened to 64 bits before the multiplication, so it is not done in a narrower
  // time_t: 2 s and 5 ns give 2000000005.
  return int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

std::optional<int64_t> ModifiedTime(const std::string& path) { return ModifiedTimeOf(path, false); }

std::optional<int64_t> PlainFileModifiedTime(const std::string& path) { return ModifiedTimeOf(path, true); }

}  // namespace vuno::platform
