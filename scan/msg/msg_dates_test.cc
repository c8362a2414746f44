/*
 * Checks the three date conversions, mostly by tables that pair an input with the stamp expected
 * or with nullopt. Stored inputs come from the builders MsgStamp and MsgStampTimeFirst, and the
 * expected stamps are made by Stamp from the same four-byte form. A failing row is named by its
 * label or its text.
 */
#include "scan/msg/msg_dates.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/msg_builder.h"

namespace vuno::scan {
namespace {

using testing::MsgStamp;
using testing::MsgStampTimeFirst;

PackedStamp Stamp(int year, int month, int day, int hour, int minute, int second) {
  const auto stored = MsgStamp(year, month, day, hour, minute, second);
  return StampFromMessageDate(stored.data());
}

TEST(MsgDates, StampsAreBelievedOnlyWhenPlausibleInEitherOrder) {
  struct Case {
    const char* what;
    std::array<unsigned char, 4> stored;
    std::optional<PackedStamp> stamp;
  };
  const PackedStamp noon = Stamp(1995, 4, 1, 12, 0, 0);
  // A refused row must fail in both orders. For the 1984 row the swapped words read as 29 November
  // 2075, and only the half seconds, 31, rule that out. Zone 2 and point 3 both give month 0.
  const Case cases[] = {
      {"date word first", MsgStamp(1995, 4, 1, 12, 0, 0), noon},
      {"time word first", MsgStampTimeFirst(1995, 4, 1, 12, 0, 0), noon},
      {"zero words", {0, 0, 0, 0}, std::nullopt},
      {"zone 2, point 0 of the original layout", {2, 0, 0, 0}, std::nullopt},
      {"zone 2, point 3", {2, 0, 3, 0}, std::nullopt},
      {"year 1984", MsgStamp(1984, 12, 31, 23, 59, 58), std::nullopt},
      {"year 1985", MsgStamp(1985, 1, 1, 0, 0, 0), Stamp(1985, 1, 1, 0, 0, 0)},
      {"month 13", MsgStamp(1995, 13, 1, 0, 0, 0), std::nullopt},
      {"hour 24", MsgStamp(1995, 4, 1, 24, 0, 0), std::nullopt},
      {"minute 60", MsgStamp(1995, 4, 1, 12, 60, 0), std::nullopt},
      {"seconds 60", MsgStamp(1995, 4, 1, 12, 0, 60), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(PlausibleStamp(c.stored.data()), c.stamp) << c.what;
}

TEST(MsgDates, AsciiDatesInBothFormsWithTheYearWindow) {
  struct Case {
    const char* text;
    std::optional<PackedStamp> stamp;
  };
  // The ASCII form has no floor at 1985, so 1980 is accepted here though PlausibleStamp would
  // refuse it.
  const Case cases[] = {
      {"01 Jan 86  02:34:56", Stamp(1986, 1, 1, 2, 34, 56)},
      {"31 Dec 99  23:59:58", Stamp(1999, 12, 31, 23, 59, 58)},
      {"01 Jan 80  00:00:00", Stamp(1980, 1, 1, 0, 0, 0)},
      {"01 Jan 00  00:00:00", Stamp(2000, 1, 1, 0, 0, 0)},
      {"15 Jul 79  10:00:00", Stamp(2079, 7, 15, 10, 0, 0)},
      {"Mon  1 Jan 86 02:34", Stamp(1986, 1, 1, 2, 34, 0)},
      {"Fri 25 dec 26 13:05", Stamp(2026, 12, 25, 13, 5, 0)},
      {"", std::nullopt},
      {"garbage", std::nullopt},
      {"32 Jan 86  00:00:00", std::nullopt},
      {"01 Foo 86  00:00:00", std::nullopt},
      {"01 Jan 1986 00:00:00", std::nullopt},
      {"01 Jan 86  24:00:00", std::nullopt},
      {"01 Jan 86  02:34", std::nullopt},  // the Fido form has seconds
      {"01 Jan 86  02:34:56 x", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(AsciiDateStamp(c.text), c.stamp) << c.text;
  // The field ends at its first NUL; what follows is left over from memory.
  EXPECT_EQ(AsciiDateStamp(std::string("01 Jan 86  02:34:56\0x", 21)), Stamp(1986, 1, 1, 2, 34, 56));
}

TEST(MsgDates, LocalTimesAsStamps) {
  LocalTime t;
  // Years count from 1900 and months from 0, so 126 and 11 mean December 2026; second 7 is stored
  // as 3 and comes back as 6.
  t.year = 126;
  t.month = 11;
  t.mday = 25;
  t.hour = 13;
  t.minute = 5;
  t.second = 7;
  EXPECT_EQ(StampOfLocalTime(t), Stamp(2026, 12, 25, 13, 5, 6));
  // 1979 and, below, 2108 lie one year outside each end of the range.
  t.year = 79;
  EXPECT_EQ(StampOfLocalTime(t), std::nullopt);
  t.year = 208;
  EXPECT_EQ(StampOfLocalTime(t), std::nullopt);
}

}  // namespace
}  // namespace vuno::scan
