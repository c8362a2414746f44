/*
 * Builds the names of fresh files, takes such a name apart again, and deletes those beside a
 * target whose maker has ended. The builder and the parser must change together, since the
 * clean-up acts on a folder entry only when the parser accepts it and its process number is gone.
 * The parser works from the left, each step cutting off what it matched and leaving the rest to
 * the next.
 */
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <memory>

#include "platform/fresh_name.h"

namespace vuno::platform {

namespace {

constexpr std::string_view kInfix = ".new-";

// A decimal number without sign or leading zero (as std::to_string writes one) that
// ends at the end of `text` or at a '-' and fits `limit`; `text` is advanced past it.
std::optional<unsigned long long> TakeNumber(std::string_view& text, unsigned long long limit) {
  size_t digits = 0;
  unsigned long long value = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    const unsigned d = static_cast<unsigned>(text[digits] - '0');
    // Tested before multiplying, so the value never passes the limit: with 4294967295 and a value
    // of 429496729, a next digit 5 still fits, while 6 gives 429496728 on the right and is
    // refused.
    if (value > (limit - d) / 10) return std::nullopt;
    value = value * 10 + d;
    ++digits;
  }
  if (digits == 0 || (digits > 1 && text[0] == '0')) return std::nullopt;
  text.remove_prefix(digits);
  return value;
}

// Signal 0 is only a check and delivers nothing. EPERM means the process exists but belongs to
// another user, so ESRCH alone counts as gone.
bool ProcessExists(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

}  // namespace

std::string FreshFileName(const std::string& target, pid_t pid, unsigned serial, unsigned attempt) {
  return target + std::string(kInfix) + std::to_string(pid) + "-" + std::to_string(serial) + "-" +
         std::to_string(attempt);
}

std::optional<pid_t> FreshFileMaker(std::string_view name, std::string_view target_name) {
  if (target_name.empty() || !name.starts_with(target_name)) return std::nullopt;
  name.remove_prefix(target_name.size());
  if (!name.starts_with(kInfix)) return std::nullopt;
  name.remove_prefix(kInfix.size());
  constexpr unsigned long long kUnsigned = std::numeric_limits<unsigned>::max();
  const std::optional<unsigned long long> pid =
      TakeNumber(name, static_cast<unsigned long long>(std::numeric_limits<pid_t>::max()));
  // Process 0 is refused because kill would take it for the caller's own process group.
  if (!pid || *pid == 0 || !name.starts_with('-')) return std::nullopt;
  name.remove_prefix(1);
  if (!TakeNumber(name, kUnsigned) || !name.starts_with('-')) return std::nullopt;
  name.remove_prefix(1);
  if (!TakeNumber(name, kUnsigned) || !name.empty()) return std::nullopt;
  return static_cast<pid_t>(*pid);
}

void RemoveAbandonedFreshFiles(const std::string& target) {
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  const std::string target_name = slash == std::string::npos ? target : target.substr(slash + 1);
  const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd < 0) return;
  DIR* listing = ::fdopendir(folder_fd);
  if (listing == nullptr) {
    ::close(folder_fd);
    return;
  }
  // The listing owns folder_fd from here on, so closedir closes both; the descriptor stays usable
  // for the calls in the loop.
  const std::unique_ptr<DIR, int (*)(DIR*)> closer(listing, ::closedir);
  while (const dirent* entry = ::readdir(listing)) {
    const std::optional<pid_t> maker = FreshFileMaker(entry->d_name, target_name);
    if (!maker || ProcessExists(*maker)) continue;
    struct stat st {};
    if (::fstatat(folder_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    (void)::unlinkat(folder_fd, entry->d_name, 0);
  }
}

}  // namespace vuno::platform
