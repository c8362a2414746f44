// WriteMessageStatistics: MSG.LST, the newer messages of every calendar day of the day
// table with the totals of each month, each year and the whole table. Reads only the
// finished DayTally; writes nothing but the file it is given.
#pragma once

#include "messages/catalogue.h"
#include "platform/output_file.h"
#include "scan/day_tally.h"

namespace vuno::reports {

// Appends to `msg_list`, over every year of the table in order: a MsgDayLine for each
// day with messages, a MsgMonthTotal after each month with messages, a MsgYearTotal
// after each year with messages (the year as counted from 1900, e.g. 126 for 2026);
// then always the MsgGrandTotal. Totals are 64-bit and printed in full.
void WriteMessageStatistics(const scan::DayTally& tally, const messages::Catalogue& catalogue,
                            platform::OutputFile& msg_list);

}  // namespace vuno::reports
