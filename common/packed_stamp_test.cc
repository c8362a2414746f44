/*
 * Checks the packed form against known numbers, reached from stored bytes, from last-run values
 * and from a local time, then the calendar test and the interval of counted stamps. The interval
 * tests concentrate on the bounds and the stamps beside them, because the start is excluded and
 * the end included.
 */
#include "common/packed_stamp.h"

#include <gtest/gtest.h>

namespace vuno {
namespace {

// Each stored word has its low byte first: 5A 1E is the date 0x1E5A, and A4 70 the time 0x70A4.
// The last check has year field 0, so month, day and time alone make up the number.
TEST(PackedStamp, February1995Is1E5A70A4AndSeptember1995Is1F216000) {
  const unsigned char feb_1995[] = {0x5A, 0x1E, 0xA4, 0x70};
  EXPECT_EQ(StampFromMessageDate(feb_1995), 0x1E5A70A4u);
  EXPECT_EQ(PackLastRun(26, 2, 95, 14, 5, 4), 0x1E5A70A4u);
  const unsigned char sep_1995[] = {0x21, 0x1F, 0x00, 0x60};
  EXPECT_EQ(StampFromMessageDate(sep_1995), 0x1F216000u);
  EXPECT_EQ(PackLastRun(1, 1, 80, 23, 59, 29), 0x0021BF7Du);
}

// Minute 64 adds 64 * 32 = 2048, the weight of one hour. Year 79 adds -1 * 2^25, which is
// 0xFE000000 in 32 bits, the year field that 2107 has.
TEST(PackedStamp, LastRunValuesCarryAndBorrowInsteadOfMasking) {
  // Minute 64 carries exactly one into the hour: 14:64 packs as 15:00.
  EXPECT_EQ(PackLastRun(1, 1, 95, 14, 64, 0), PackLastRun(1, 1, 95, 15, 0, 0));
  // A year before 1980 wraps around in 32 bits.
  EXPECT_EQ(PackLastRun(1, 1, 79, 0, 0, 0), 0xFE000000u + (1u << 21) + (1u << 16));
}

// Month 11 counts from 0 and is stored as 12. The date word is 19 * 512 + 12 * 32 + 31 = 0x279F.
TEST(PackedStamp, PackDateTime) {
  LocalTime t;
  t.year = 99;
  t.month = 11;
  t.mday = 31;
  t.hour = 23;
  t.minute = 59;
  t.second = 59;
  const auto stored = PackDateTime(t);
  EXPECT_EQ(stored[0] | (stored[1] << 8), 0x279F);
  EXPECT_EQ(stored[2] | (stored[3] << 8), 0xBF7D);
  // Reading the stored form back gives the same moment.
  EXPECT_EQ(StampFromMessageDate(stored.data()), 0x279FBF7Du);
}

// The rows pass through PackLastRun, so each value must fit its field to arrive unchanged; month
// 15 and hour 31 are the largest that do. Year 207 is 2107, the last the seven bits can hold.
TEST(PackedStamp, CalendarStampsNameARealDayAndTime) {
  const struct {
    int32_t day, month, year, hour, minute, half_seconds;
    bool real;
  } cases[] = {
      {1, 1, 80, 0, 0, 0, true},       {31, 12, 207, 23, 59, 29, true},  {29, 2, 124, 12, 0, 0, true},
      {29, 2, 100, 12, 0, 0, true},    {29, 2, 123, 12, 0, 0, false},    {30, 2, 124, 12, 0, 0, false},
      {31, 4, 124, 12, 0, 0, false},   {0, 5, 124, 12, 0, 0, false},     {1, 0, 124, 12, 0, 0, false},
      {1, 13, 124, 12, 0, 0, false},   {1, 15, 124, 12, 0, 0, false},    {1, 1, 124, 24, 0, 0, false},
      {1, 1, 124, 31, 0, 0, false},    {1, 1, 124, 23, 60, 0, false},    {1, 1, 124, 23, 59, 30, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.day << "." << c.month << "." << c.year << " " << c.hour << ":" << c.minute
                                    << ":" << c.half_seconds * 2);
    EXPECT_EQ(IsCalendarStamp(PackLastRun(c.day, c.month, c.year, c.hour, c.minute, c.half_seconds)), c.real);
  }
}

TEST(CountedStamps, LaterThanTheStartAndUpToTheEnd) {
  constexpr PackedStamp kStart = 0x1E5A70A4;  // 26 February 1995, 14:05:08
  constexpr PackedStamp kEnd = 0x1E5B0000;    // 27 February 1995, 00:00:00
  const CountedStamps open(kStart);
  // Differs from `open` only after kEnd: kEnd itself counts in both, kEnd + 1 just without an end.
  const CountedStamps closed(kStart, kEnd);
  struct Case {
    PackedStamp stamp;
    bool open, closed;
  } cases[] = {
      {0, false, false},          {kStart - 1, false, false}, {kStart, false, false},
      {kStart + 1, true, true},   {kEnd - 1, true, true},     {kEnd, true, true},
      {kEnd + 1, true, false},    {0xFFFFFFFF, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(open.Counts(c.stamp), c.open) << std::hex << c.stamp;
    EXPECT_EQ(closed.Counts(c.stamp), c.closed) << std::hex << c.stamp;
  }
}

TEST(CountedStamps, WithoutAnEndEveryStampLaterThanTheStartCounts) {
  // The plain comparison of the last-run stamp, at the ends of the number range too.
  for (const PackedStamp after : {0u, 1u, 0x0021BF7Du, 0x7FFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
    const CountedStamps counted(after);
    // The neighbours wrap at the ends of the range: for `after` 0, after - 1 is 0xFFFFFFFF and
    // counts. The expected value compares the wrapped stamp, so it holds there too.
    for (const PackedStamp stamp :
         {0u, 1u, after - 1, after, after + 1, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
      EXPECT_EQ(counted.Counts(stamp), stamp > after) << std::hex << after << " " << stamp;
    }
  }
  // An end not after the start counts nothing.
  for (const PackedStamp until : {0u, 5u, 10u}) {
    // With both bounds at 10, a stamp would have to be above 10 and at most 10. The ends 0 and 5
    // lie before the start and leave no room either.
    const CountedStamps empty(10, until);
    for (const PackedStamp stamp : {0u, 5u, 10u, 11u, 0xFFFFFFFFu}) EXPECT_FALSE(empty.Counts(stamp));
  }
}

}  // namespace
}  // namespace vuno
