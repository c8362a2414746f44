// Of a file's upper- and lower-case spellings, the one a reader or writer takes: on a
// case-sensitive file system a stale copy in one spelling can stand beside the live
// file in the other, so where both exist the one modified last wins.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vuno {

// When a file was modified last (any unit that orders); empty when there is no such file.
using ModifiedTimeReader = std::function<std::optional<int64_t>(const std::string& path)>;

// `lower` when only it has a time, or both have and `lower` was modified later;
// `upper` otherwise, and always without `modified_time`.
[[nodiscard]] inline const std::string& NewerSpelling(const std::string& upper, const std::string& lower,
                                                      const ModifiedTimeReader& modified_time) {
  if (!modified_time) return upper;
  const std::optional<int64_t> lower_time = modified_time(lower);
  if (!lower_time) return upper;
  const std::optional<int64_t> upper_time = modified_time(upper);
  return !upper_time || *lower_time > *upper_time ? lower : upper;
}

}  // namespace vuno
