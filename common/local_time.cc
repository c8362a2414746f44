/*
 * Prints a broken-down local time and does arithmetic on it without time-zone rules. MovedBy is
 * the core: it turns the fields into one count of seconds, adds the shift and splits the sum into
 * fields again. CalendarTime uses it with a shift of 0, Clock::At with the distance from the
 * present moment. LocalTime counts months from 0 and years from 1900, while the day helpers take
 * both as people write them.
 */
#include "common/local_time.h"

#include "common/format.h"

namespace vuno {

std::string AscTimeText(const LocalTime& t) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const char* day = t.wday >= 0 && t.wday < 7 ? kDays[t.wday] : "???";
  const char* month = t.month >= 0 && t.month < 12 ? kMonths[t.month] : "???";
  return Format("%s %s%3d %02d:%02d:%02d %d\n",
                {day, month, t.mday, t.hour, t.minute, t.second, int64_t{t.year} + 1900});
}

namespace {

// Days from 1970-01-01 of a date of the proleptic Gregorian calendar, and back; eras
// of 400 years, each with the same days, keep the arithmetic in whole numbers.
int64_t DaysFromCivil(int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  // Months run from March as 0, and (153 * m + 2) / 5 is the number of days before month m: 31 for
  // April, 61 for May.
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // Day 0 of the eras is 0000-03-01, 719468 days before 1970-01-01; 400 years have 146097 days.
  return era * 146097 + day_of_era - 719468;
}

void CivilFromDays(int64_t days, int64_t& year, int& month, int& day) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t day_of_era = days - era * 146097;
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t shifted_month = (5 * day_of_year + 2) / 153;
  day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
}

// Rounds down where C++ division rounds toward zero: one second before 1970 is -1 / 86400, which
// must be day -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }

}  // namespace

LocalTime MovedBy(const LocalTime& t, int64_t seconds) {
  const int64_t days = DaysFromCivil(int64_t{t.year} + 1900, t.month + 1, t.mday);
  const int64_t moment = days * 86400 + t.hour * 3600 + t.minute * 60 + t.second + seconds;
  const int64_t moved_days = FloorDiv(moment, 86400);
  // Lies between 0 and 86399 even before 1970, because the days were rounded down.
  const int64_t in_day = moment - moved_days * 86400;
  int64_t year = 0;
  LocalTime moved;
  CivilFromDays(moved_days, year, moved.month, moved.mday);
  moved.year = static_cast<int>(year - 1900);
  moved.month -= 1;
  moved.hour = static_cast<int>(in_day / 3600);
  moved.minute = static_cast<int>(in_day / 60 % 60);
  moved.second = static_cast<int>(in_day % 60);
  const int64_t from_sunday = moved_days + 4;  // 1970-01-01 was a Thursday
  // The rounding down matters here too: day -5 gives -1 - 7 * -1 = 6, a Saturday.
  moved.wday = static_cast<int>(from_sunday - 7 * FloorDiv(from_sunday, 7));
  return moved;
}

LocalTime CalendarTime(int year, int month, int day, int hour, int minute, int second) {
  LocalTime t;
  t.year = year - 1900;
  t.month = month - 1;
  t.mday = day;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  // Moving by 0 also carries a day past its month's end: 30 February 2001 comes out as 2 March.
  return MovedBy(t, 0);  // the weekday
}

LocalTime Clock::At(int64_t seconds) { return MovedBy(Now(), seconds - Seconds()); }

}  // namespace vuno
