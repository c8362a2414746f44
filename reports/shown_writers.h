// Which writers the ranking shows: the rule shared by USER.LST, the bulletin and the
// web reports, so all of them list the same writers in the same order.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/name_case.h"
#include "reports/local_roster.h"
#include "reports/name_prefix_set.h"
#include "scan/writer_list.h"

namespace vuno::reports {

class ShownWriters {
 public:
  // Views the names of both (and `name_case`); they must outlive this. With
  // `name_case`, names are compared by their keys: without letter case and without
  // blanks at either end.
  ShownWriters(const LocalRoster& roster, const std::vector<std::string>& hidden_names,
               const NameCase* name_case = nullptr);
  ShownWriters(const ShownWriters&) = delete;  // the sets view the keys held here
  ShownWriters& operator=(const ShownWriters&) = delete;

  // A user of this board: the roster is empty, or a roster name equals or begins with it.
  bool IsLocal(std::string_view name) const { return local_.empty() || local_.MatchesWriter(Compared(name)); }
  // Left out of every list: a hidden name equals or begins with it.
  bool IsHidden(std::string_view name) const { return hidden_.MatchesWriter(Compared(name)); }
  bool IsShown(std::string_view name) const {
    const std::string_view compared = Compared(name);
    return (local_.empty() || local_.MatchesWriter(compared)) && !hidden_.MatchesWriter(compared);
  }

 private:
  // The name as the sets hold theirs: itself, or its key.
  std::string_view Compared(std::string_view name) const {
    if (name_case_ == nullptr) return name;
    name_case_->KeyInto(name, key_);
    return key_;
  }

  const NameCase* name_case_;
  std::vector<std::string> local_keys_;   // with `name_case` only
  std::vector<std::string> hidden_keys_;
  NamePrefixSet local_;
  NamePrefixSet hidden_;
  mutable std::string key_;  // one object is asked from one thread
};

// The writers of the ranking, in the order of `writers` (ranking order), at most
// `best_count` of them; writers not shown take no place.
std::vector<const scan::WriterEntry*> RankedWriters(std::span<const scan::WriterEntry> writers,
                                                    const ShownWriters& shown, int64_t best_count);

}  // namespace vuno::reports
