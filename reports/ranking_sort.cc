// A stable O(N log N) sort gives exactly the order of a plain neighbour-exchange sort
// over the same comparison: such a sort exchanges only strictly misordered neighbours,
// so it too leaves equal entries in their order, and the tests check the two agree.
#include "reports/ranking_sort.h"

#include <algorithm>
#include <cstring>

namespace vuno::reports {

bool RanksBefore(const scan::WriterEntry& a, const scan::WriterEntry& b) {
  if (a.msgCount != b.msgCount) return a.msgCount > b.msgCount;
  const size_t common = std::min(a.name_length, b.name_length);
  // memcmp compares as unsigned char, whatever the signedness of char.
  const int order = common == 0 ? 0 : std::memcmp(a.name, b.name, common);
  if (order != 0) return order < 0;
  return a.name_length < b.name_length;
}

void SortWriters(std::vector<scan::WriterEntry>& writers) {
  std::stable_sort(writers.begin(), writers.end(), RanksBefore);
}

}  // namespace vuno::reports
