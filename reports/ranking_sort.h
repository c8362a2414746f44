// SortWriters: puts the tallied writers into ranking order, most messages first,
// equal counts by name in byte order.
#pragma once

#include <cstddef>
#include <vector>

#include "scan/writer_list.h"

namespace vuno::reports {

class ShownWriters;

// Orders `writers` by msgCount descending; equal counts by name ascending, comparing
// bytes as unsigned values, a name before every longer name that begins with it
// (capitals before small letters). Entries that compare equal keep their order.
void SortWriters(std::vector<scan::WriterEntry>& writers);

// What the ranking needs of that order, without sorting every writer: the writers
// `shown` shows come first, in the order SortWriters gives them, and the others
// after them in no order. Returns how many are shown. On a board with many writers
// who are no users of it, far fewer are sorted.
size_t SortShownWriters(std::vector<scan::WriterEntry>& writers, const ShownWriters& shown);

// The ranking order itself: true when `a` ranks before `b`.
bool RanksBefore(const scan::WriterEntry& a, const scan::WriterEntry& b);

}  // namespace vuno::reports
