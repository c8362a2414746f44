// Broken-down local time and the clock seam. Only the run sequence owns a real
// clock; every other part is handed one, so tests can fix the time.
#pragma once

#include <cstdint>
#include <string>

namespace vuno {

// Fields as the C library's local-time conversion gives them.
struct LocalTime {
  int year = 80;   // years since 1900
  int month = 0;   // 0 to 11
  int mday = 1;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int wday = 0;    // 0 is Sunday
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() = 0;
  // Seconds since 1970, for durations and serial numbers.
  virtual int64_t Seconds() = 0;
  // The local time at `seconds` since 1970. A clock without a time zone (a test's)
  // answers with Now() moved on the calendar by the distance from Seconds().
  virtual LocalTime At(int64_t seconds);
};

// `t` moved by `seconds` (earlier when negative) on the calendar, without a time
// zone: every day has 24 hours. The weekday moves along.
LocalTime MovedBy(const LocalTime& t, int64_t seconds);

// The local time of a calendar day and a time of day (`month` 1 to 12, the year
// written out), its weekday worked out.
LocalTime CalendarTime(int year, int month, int day, int hour, int minute, int second);

// The 25-character asctime text: "Sun Feb 26 14:05:08 1995\n".
std::string AscTimeText(const LocalTime& t);

}  // namespace vuno
