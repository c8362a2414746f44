// MSG.LST is gathered in memory and written in large pieces. The table has 31 cells a
// month, so a day the calendar lacks is listed like any other when it holds a count.
#include "reports/message_statistics.h"

#include <cstdint>

#include "reports/batched_output.h"

namespace vuno::reports {

namespace {

constexpr int kMonths = 12;
constexpr int kDaysPerMonth = 31;  // every month of the table has 31 cells

int64_t Shown(uint64_t count) { return static_cast<int64_t>(count); }

}  // namespace

void WriteMessageStatistics(const scan::DayTally& tally, const messages::Catalogue& catalogue,
                            platform::OutputFile& msg_list) {
  BatchedOutput out(msg_list);
  uint64_t grand_total = 0;
  const int last_year = tally.baseYear() + tally.yearCount() - 1;
  for (int year = tally.baseYear(); year <= last_year; ++year) {
    uint64_t year_total = 0;
    for (int month = 1; month <= kMonths; ++month) {
      uint64_t month_total = 0;
      for (int day = 1; day <= kDaysPerMonth; ++day) {
        const uint64_t count = tally.Cell(year, month, day);
        if (count == 0) continue;
        out.AppendFormat(catalogue.MsgDayLine, {day, month, Shown(count)});
        month_total += count;
      }
      if (month_total != 0) out.AppendFormat(catalogue.MsgMonthTotal, {month, Shown(month_total)});
      year_total += month_total;
    }
    if (year_total != 0) out.AppendFormat(catalogue.MsgYearTotal, {year, Shown(year_total)});
    grand_total += year_total;
  }
  out.AppendFormat(catalogue.MsgGrandTotal, {Shown(grand_total)});
}

}  // namespace vuno::reports
