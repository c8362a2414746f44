/*
 * Sizes the table: base year 70 gives 138 years, 51336 zeroed cells.
 */
#include "scan/day_tally.h"

namespace vuno::scan {

DayTally::DayTally(int base_year)
    : base_year_(base_year), cells_(static_cast<size_t>(kLastTableYear - base_year + 1) * 12 * 31, 0) {}

}  // namespace vuno::scan
