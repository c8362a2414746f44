/*
 * Moves calendar times by zero, positive and negative distances and compares the result as text,
 * weekday included, so that one string comparison covers all seven fields.
 */
#include "common/local_time.h"

#include <gtest/gtest.h>

#include "common/format.h"

namespace vuno {
namespace {

// Turns the stored offsets back into a written date: year 126 and month 11 print as 2026-12.
std::string Text(const LocalTime& t) {
  return Format("%d-%02d-%02d %02d:%02d:%02d wday %d",
                {int64_t{t.year} + 1900, t.month + 1, t.mday, t.hour, t.minute, t.second, t.wday});
}

// The century rows differ on purpose: a day before 1 March is 29 February in 2000, a leap year,
// but the 28th in 2100.
TEST(LocalTime, MovedByWholeDaysAndSecondsAcrossMonthsYearsAndLeapDays) {
  struct Case {
    LocalTime from;
    int64_t seconds;
    const char* moved;
  } cases[] = {
      {CalendarTime(2026, 12, 25, 11, 0, 0), 0, "2026-12-25 11:00:00 wday 5"},
      {CalendarTime(2026, 12, 25, 11, 0, 0), -7 * 86400, "2026-12-18 11:00:00 wday 5"},
      {CalendarTime(2026, 12, 25, 11, 0, 0), -1030 * 86400, "2024-02-29 11:00:00 wday 4"},
      {CalendarTime(2026, 3, 1, 0, 0, 0), -1, "2026-02-28 23:59:59 wday 6"},
      {CalendarTime(2000, 3, 1, 0, 0, 0), -86400, "2000-02-29 00:00:00 wday 2"},
      {CalendarTime(2100, 3, 1, 0, 0, 0), -86400, "2100-02-28 00:00:00 wday 0"},
      {CalendarTime(1980, 1, 1, 0, 0, 0), -1, "1979-12-31 23:59:59 wday 1"},
      {CalendarTime(1970, 1, 1, 0, 0, 0), -36500LL * 86400, "1870-01-25 00:00:00 wday 2"},
      {CalendarTime(2026, 12, 31, 23, 59, 59), 1, "2027-01-01 00:00:00 wday 5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(MovedBy(c.from, c.seconds)), c.moved) << Text(c.from) << " + " << c.seconds;
  }
}

}  // namespace
}  // namespace vuno
