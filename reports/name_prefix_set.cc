// In byte order every name that begins with W sorts at or after W and before any name
// that does not, so the first stored name not less than W decides the question.
#include "reports/name_prefix_set.h"

#include <algorithm>

namespace vuno::reports {

NamePrefixSet::NamePrefixSet(const std::vector<std::string>& names) : sorted_(names.begin(), names.end()) {
  std::sort(sorted_.begin(), sorted_.end());
}

bool NamePrefixSet::MatchesWriter(std::string_view writer) const {
  const auto first = std::lower_bound(sorted_.begin(), sorted_.end(), writer);
  return first != sorted_.end() && first->starts_with(writer);
}

}  // namespace vuno::reports
