// An O(N log N) sort that breaks the last ties by the entries' places gives exactly the
// order of a plain neighbour-exchange sort over the same comparison: such a sort
// exchanges only strictly misordered neighbours, so it too leaves equal entries in
// their order, and the tests check the two agree.
#include "reports/ranking_sort.h"

#include <algorithm>
#include <cstdint>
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

namespace {

// What the sort moves about: 32 bytes instead of a whole entry, with the first 16
// bytes of the name as two numbers, which order as the bytes do (a name's end reads
// as 0 bytes, before any byte a longer name goes on with; first names alone often
// fill eight). Only keys equal so far look at the names, and then at the index,
// which keeps equal entries in their order.
struct SortKey {
  uint64_t count;
  uint64_t prefix[2];
  uint32_t index;
};

uint64_t NameBytes(const scan::WriterEntry& entry, size_t from) {
  uint64_t bytes = 0;
  for (size_t i = from; i < from + 8; ++i) {
    bytes = (bytes << 8) | (i < entry.name_length ? static_cast<unsigned char>(entry.name[i]) : 0u);
  }
  return bytes;
}

}  // namespace

void SortWriters(std::vector<scan::WriterEntry>& writers) {
  std::vector<SortKey> keys(writers.size());
  for (size_t i = 0; i < writers.size(); ++i) {
    keys[i] = {writers[i].msgCount, {NameBytes(writers[i], 0), NameBytes(writers[i], 8)}, static_cast<uint32_t>(i)};
  }
  std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
    if (a.count != b.count) return a.count > b.count;
    if (a.prefix[0] != b.prefix[0]) return a.prefix[0] < b.prefix[0];
    if (a.prefix[1] != b.prefix[1]) return a.prefix[1] < b.prefix[1];
    const scan::WriterEntry& x = writers[a.index];
    const scan::WriterEntry& y = writers[b.index];
    if (RanksBefore(x, y)) return true;
    if (RanksBefore(y, x)) return false;
    return a.index < b.index;
  });
  // The entries are put in that order in place, cycle by cycle: a second list as large
  // would be fresh memory, and faulting it in costs more than the moves.
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].index == i) continue;
    const scan::WriterEntry first = writers[i];
    size_t at = i;
    for (;;) {
      const size_t from = keys[at].index;
      keys[at].index = static_cast<uint32_t>(at);  // in place now
      if (from == i) {
        writers[at] = first;
        break;
      }
      writers[at] = writers[from];
      at = from;
    }
  }
}

}  // namespace vuno::reports
