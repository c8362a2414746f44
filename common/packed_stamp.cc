/*
 * Builds stamps from configuration values and from local times, and checks their fields.
 * PackLastRun lets large values carry, so its result can hold fields that IsCalendarStamp rejects.
 * PackDateTime masks each field instead and writes the four bytes that StampFromMessageDate reads
 * back.
 */
#include "common/packed_stamp.h"

#include "common/le_bytes.h"

namespace vuno {

PackedStamp PackLastRun(int32_t day, int32_t month, int32_t year, int32_t hour, int32_t minute,
                        int32_t half_seconds) {
  // Unsigned arithmetic: the sum wraps as the packing requires, without overflow.
  auto u = [](int32_t v) { return static_cast<uint32_t>(v); };
  // 26 February 1995, 14:05:08 has year field 15: the date half is 0x1E5A, the time half 0x70A4.
  return (u(year) - 80u) * (1u << 25) + u(month) * (1u << 21) + u(day) * (1u << 16) +
         u(hour) * (1u << 11) + u(minute) * (1u << 5) + u(half_seconds);
}

bool IsCalendarStamp(PackedStamp stamp) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int year = static_cast<int>(stamp >> 25) + 1980;
  const int month = static_cast<int>((stamp >> 21) & 0x0F);
  const int day = static_cast<int>((stamp >> 16) & 0x1F);
  const int hour = static_cast<int>((stamp >> 11) & 0x1F);
  const int minute = static_cast<int>((stamp >> 5) & 0x3F);
  const int half_seconds = static_cast<int>(stamp & 0x1F);
  // The month must be checked before it indexes kDays: its four bits can also hold 0 and 13 to 15.
  if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || half_seconds > 29) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::array<unsigned char, 4> PackDateTime(const LocalTime& t) {
  // The mask keeps a value out of its neighbour's bits. Year 79 gives -1 and is stored as 127.
  const auto field = [](int v, unsigned bits) { return static_cast<uint16_t>(static_cast<unsigned>(v) & ((1u << bits) - 1)); };
  const uint16_t date = static_cast<uint16_t>(field(t.mday, 5) | (field(t.month + 1, 4) << 5) |
                                              (field(t.year - 80, 7) << 9));
  // Second 59 is halved to 29 and reads back as 58.
  const uint16_t time = static_cast<uint16_t>(field(t.second / 2, 5) | (field(t.minute, 6) << 5) |
                                              (field(t.hour, 5) << 11));
  std::array<unsigned char, 4> stored{};
  StoreLe16(stored.data(), date);
  StoreLe16(stored.data() + 2, time);
  return stored;
}

std::array<unsigned char, 4> PackCurrentTime(Clock& clock, int64_t now) { return PackDateTime(clock.At(now)); }

}  // namespace vuno
