#include "reports/name_prefix_set.h"

#include <algorithm>
#include <cstdint>

namespace vuno::reports {

namespace {

// The first eight bytes as one number that orders as the bytes do, the end of a
// shorter name reading as 0 bytes.
uint64_t FirstBytes(std::string_view name) {
  uint64_t key = 0;
  for (size_t i = 0; i < 8; ++i) key = (key << 8) | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
  return key;
}

}  // namespace

NamePrefixSet::NamePrefixSet(const std::vector<std::string>& names) : sorted_(names.begin(), names.end()) {
  std::sort(sorted_.begin(), sorted_.end());
  keys_.reserve(sorted_.size());
  for (const std::string_view name : sorted_) keys_.push_back(FirstBytes(name));
}

// The first stored name not below `writer` is found among the names whose first eight
// bytes equal the writer's, or is the first name past them: a search over numbers in
// a small array, with names compared only where those bytes agree.
bool NamePrefixSet::MatchesWriter(std::string_view writer) const {
  const uint64_t key = FirstBytes(writer);
  const auto [low, high] = std::equal_range(keys_.begin(), keys_.end(), key);
  auto first = sorted_.begin() + (low - keys_.begin());
  if (low != high) first = std::lower_bound(first, sorted_.begin() + (high - keys_.begin()), writer);
  return first != sorted_.end() && first->starts_with(writer);
}

}  // namespace vuno::reports
