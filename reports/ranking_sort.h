// SortWriters: puts the tallied writers into ranking order, most messages first,
// equal counts by name in byte order.
#pragma once

#include <vector>

#include "scan/writer_list.h"

namespace vuno::reports {

// Orders `writers` by msgCount descending; equal counts by name ascending, comparing
// bytes as unsigned values, a name before every longer name that begins with it
// (capitals before small letters). Entries that compare equal keep their order.
void SortWriters(std::vector<scan::WriterEntry>& writers);

// The ranking order itself: true when `a` ranks before `b`.
bool RanksBefore(const scan::WriterEntry& a, const scan::WriterEntry& b);

}  // namespace vuno::reports
