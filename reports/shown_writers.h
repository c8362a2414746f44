// Which writers the ranking shows: the rule shared by USER.LST, the bulletin and the
// web reports, so all of them list the same writers in the same order.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "reports/local_roster.h"
#include "reports/name_prefix_set.h"
#include "scan/writer_list.h"

namespace vuno::reports {

class ShownWriters {
 public:
  // Views the names of both; they must outlive this.
  ShownWriters(const LocalRoster& roster, const std::vector<std::string>& hidden_names)
      : local_(roster.names()), hidden_(hidden_names) {}

  // A user of this board: the roster is empty, or a roster name equals or begins with it.
  bool IsLocal(std::string_view name) const { return local_.empty() || local_.MatchesWriter(name); }
  // Left out of every list: a hidden name equals or begins with it.
  bool IsHidden(std::string_view name) const { return hidden_.MatchesWriter(name); }
  bool IsShown(std::string_view name) const { return IsLocal(name) && !IsHidden(name); }

 private:
  NamePrefixSet local_;
  NamePrefixSet hidden_;
};

// The writers of the ranking, in the order of `writers` (ranking order), at most
// `best_count` of them; writers not shown take no place.
std::vector<const scan::WriterEntry*> RankedWriters(std::span<const scan::WriterEntry> writers,
                                                    const ShownWriters& shown, int64_t best_count);

}  // namespace vuno::reports
