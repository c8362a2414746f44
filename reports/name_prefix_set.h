// NamePrefixSet: a set of stored names (roster names, hidden names) asked whether any
// of them matches a writer name, in logarithmic time, so a ranking of 100,000 writers
// against 100,000 users stays fast. The set views the names; they must outlive it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vuno::reports {

class NamePrefixSet {
 public:
  explicit NamePrefixSet(const std::vector<std::string>& names);

  bool empty() const { return sorted_.empty(); }
  // True when some stored name equals `writer` or begins with it (byte for byte,
  // case-sensitive). A stored name shorter than `writer` never matches.
  bool MatchesWriter(std::string_view writer) const;

 private:
  std::vector<std::string_view> sorted_;
  std::vector<uint64_t> keys_;  // the first eight bytes of each, in the same order
};

}  // namespace vuno::reports
