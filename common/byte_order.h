// The order names and texts are listed in where their counts are equal: their bytes
// as unsigned values, a text before every longer one that begins with it.
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

namespace vuno {

inline bool BytesBefore(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  const int order = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
  return order != 0 ? order < 0 : a.size() < b.size();
}

}  // namespace vuno
