#include "reports/shown_writers.h"

namespace vuno::reports {

std::vector<const scan::WriterEntry*> RankedWriters(std::span<const scan::WriterEntry> writers,
                                                    const ShownWriters& shown, int64_t best_count) {
  std::vector<const scan::WriterEntry*> ranked;
  const uint64_t limit = best_count > 0 ? static_cast<uint64_t>(best_count) : 0;
  for (const scan::WriterEntry& writer : writers) {
    if (ranked.size() >= limit) break;
    if (shown.IsShown(writer.Name())) ranked.push_back(&writer);
  }
  return ranked;
}

}  // namespace vuno::reports
