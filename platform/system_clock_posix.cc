/*
 * Breaks a count of seconds into local calendar fields through one helper, which both Now and At
 * use, so the two give equal fields for the same second in the same time zone.
 */
#include <time.h>

#include "platform/system_clock.h"

namespace vuno::platform {

namespace {

LocalTime LocalTimeOf(time_t moment) {
  struct tm tm_local {};
  ::localtime_r(&moment, &tm_local);
  LocalTime t;
  // Fields keep the C library's bases unshifted: March 2024 is year 124 and month 2, and Sunday is
  // wday 0.
  t.year = tm_local.tm_year;
  t.month = tm_local.tm_mon;
  t.mday = tm_local.tm_mday;
  t.hour = tm_local.tm_hour;
  t.minute = tm_local.tm_min;
  t.second = tm_local.tm_sec;
  t.wday = tm_local.tm_wday;
  return t;
}

}  // namespace

LocalTime SystemClock::Now() { return LocalTimeOf(::time(nullptr)); }

LocalTime SystemClock::At(int64_t seconds) { return LocalTimeOf(static_cast<time_t>(seconds)); }

int64_t SystemClock::Seconds() { return static_cast<int64_t>(::time(nullptr)); }

}  // namespace vuno::platform
