// MergeNameCase: the writers whose names differ only in letter case or in blanks at
// either end, tallied as one. It runs once over the distinct writers after the scan,
// so the walk's cost per message stays what it is.
#pragma once

#include <vector>

#include "common/name_case.h"
#include "scan/writer_list.h"

namespace vuno::scan {

// Each set of entries whose names `name_case` gives one key becomes one entry, at the
// place of its first-met spelling, holding the sum of their counts, under the spelling
// with the most messages of its own (equal counts: the first in byte order).
void MergeNameCase(std::vector<WriterEntry>& writers, const NameCase& name_case);

}  // namespace vuno::scan
