// PackedStamp: a date and time in one unsigned 32-bit number, DOS date in the high
// half and DOS time in the low half, so one unsigned comparison orders two moments.
// The stored form in message headers is the DOS date word, then the DOS time word,
// each little-endian.
#pragma once

#include <array>
#include <cstdint>

#include "common/local_time.h"

namespace vuno {

using PackedStamp = uint32_t;

// The six last-run values as the configuration holds them (day, month 1-12, years
// since 1900, hour, minute, seconds / 2), added into their fields without masking,
// in 32-bit arithmetic that wraps: a value too large carries into the next field.
PackedStamp PackLastRun(int32_t day, int32_t month, int32_t year, int32_t hour, int32_t minute,
                        int32_t half_seconds);

// True when the stamp names a day of the calendar (month 1-12, a day the month has)
// and a time of that day (hour 0-23, minute 0-59, seconds 0-58): the fields of a
// damaged or hand-made date need not.
[[nodiscard]] bool IsCalendarStamp(PackedStamp stamp);

// The stamp of a message's 4 stored date bytes: the two words exchanged.
inline PackedStamp StampFromMessageDate(const unsigned char* stored) {
  const uint32_t v = static_cast<uint32_t>(stored[0]) | (static_cast<uint32_t>(stored[1]) << 8) |
                     (static_cast<uint32_t>(stored[2]) << 16) |
                     (static_cast<uint32_t>(stored[3]) << 24);
  return (v >> 16) | (v << 16);
}

// The arrival stamps a run counts: later than `after` (the last-run stamp, or the
// start of a chosen period) and not later than `until` (the last stamp there is,
// unless the period's end is chosen). Every walk asks this one test, so a new base
// format counts exactly the same messages.
class CountedStamps {
 public:
  static constexpr PackedStamp kLastStamp = 0xFFFFFFFF;

  // A last-run stamp alone stands for the period open at its end.
  constexpr CountedStamps(PackedStamp after, PackedStamp until = kLastStamp) : after_(after), until_(until) {}

  // The end is asked only of the stamps after the start: without a chosen end that is
  // one more comparison, always true, for the messages that are counted anyway.
  // (The one comparison of `stamp - (after + 1) < until - after` costs more in the
  // walks' loops: the stamp is copied and subtracted from for every message.)
  constexpr bool Counts(PackedStamp stamp) const { return stamp > after_ && stamp <= until_; }

 private:
  PackedStamp after_;
  PackedStamp until_;
};

// The stored date form of a local time; each value cut to its field, odd seconds
// stored as the even second below.
std::array<unsigned char, 4> PackDateTime(const LocalTime& t);

// PackDateTime of the local time at `now`, the clock's seconds the caller read, so
// that what else it stamps with that reading names the same second.
std::array<unsigned char, 4> PackCurrentTime(Clock& clock, int64_t now);

}  // namespace vuno
