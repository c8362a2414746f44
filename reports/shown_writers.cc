/*
 * Decides which writers the rankings list. Names are compared as read or, with a NameCase, by keys
 * computed once at construction; RankedWriters then walks the ranking order until its limit is
 * reached.
 */
#include "reports/shown_writers.h"

namespace vuno::reports {

namespace {

std::vector<std::string> Keys(const std::vector<std::string>& names, const NameCase* name_case) {
  std::vector<std::string> keys;
  if (name_case == nullptr) return keys;
  keys.reserve(names.size());
  for (const std::string& name : names) keys.push_back(name_case->Key(name));
  return keys;
}

}  // namespace

// Members are initialised in the order they are declared, so the key vectors must stay declared
// before the sets that view them.
ShownWriters::ShownWriters(const LocalRoster& roster, const std::vector<std::string>& hidden_names,
                           const NameCase* name_case)
    : name_case_(name_case),
      local_keys_(Keys(roster.names(), name_case)),
      hidden_keys_(Keys(hidden_names, name_case)),
      local_(name_case != nullptr ? local_keys_ : roster.names()),
      hidden_(name_case != nullptr ? hidden_keys_ : hidden_names) {}

std::vector<const scan::WriterEntry*> RankedWriters(std::span<const scan::WriterEntry> writers,
                                                    const ShownWriters& shown, int64_t best_count) {
  std::vector<const scan::WriterEntry*> ranked;
  // Zero or a negative count lists nobody; cast directly, -1 would become a huge limit.
  const uint64_t limit = best_count > 0 ? static_cast<uint64_t>(best_count) : 0;
  for (const scan::WriterEntry& writer : writers) {
    if (ranked.size() >= limit) break;
    // The result points into the caller's array, which must outlive it.
    if (shown.IsShown(writer.Name())) ranked.push_back(&writer);
  }
  return ranked;
}

}  // namespace vuno::reports
