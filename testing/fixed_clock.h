// A clock that always reads the same moment, for tests of everything that writes a
// time: the moment is given as a calendar date and time, and Seconds() as set.
#pragma once

#include "common/local_time.h"

namespace vuno::testing {

class FixedClock : public Clock {
 public:
  // `month` 1 to 12, `wday` 0 for Sunday.
  FixedClock(int year, int month, int day, int hour, int minute, int second, int wday, int64_t seconds)
      : seconds_(seconds) {
    time_.year = year - 1900;
    time_.month = month - 1;
    time_.mday = day;
    time_.hour = hour;
    time_.minute = minute;
    time_.second = second;
    time_.wday = wday;
  }
  LocalTime Now() override { return time_; }
  int64_t Seconds() override { return seconds_; }

 private:
  LocalTime time_;
  int64_t seconds_;
};

}  // namespace vuno::testing
