// Tests of MSG.LST: one month in both languages byte for byte, the pieces
// left out for empty days, months and years, and the whole range of the day table.
#include "reports/message_statistics.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/temp_dir.h"

namespace vuno::reports {
namespace {

using messages::Catalogue;
using scan::DayTally;

// Runs the report into a new file in its own temporary directory and returns the bytes. The inner
// block ends the OutputFile's life before the file is read back, while the directory object
// outlives both steps.
std::string MsgList(const DayTally& tally, const Catalogue& catalogue) {
  ::vuno::testing::TempDir dir;
  {
    auto file = platform::OutputFile::Open(dir.Path("msg.lst"), platform::OutputFile::Mode::kCreate);
    // EXPECT_NE records a failure but lets the function go on, so the null check below is needed
    // before `*file`. The empty text then fails the caller's comparison too, since even a table
    // without counts yields a grand total line.
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return "";
    WriteMessageStatistics(tally, catalogue, *file);
  }
  return dir.ReadFile("msg.lst");
}

// Adds one message per call because a cell is filled by counting; the largest case calls Count
// 40000 times for one day.
void CountMany(DayTally& tally, int year, int month, int day, int times) {
  for (int i = 0; i < times; ++i) tally.Count(year, month, day);
}

TEST(WriteMessageStatistics, ThreeOnFourthAndTwoOnFifthOfMarch95InBothLanguages) {
  DayTally tally(70);
  CountMany(tally, 95, 3, 4, 3);
  CountMany(tally, 95, 3, 5, 2);
  // A count is padded to five columns, and a day line brings its own leading line break, so the
  // day lines join without a blank line between them. Both catalogues share this text; 3 + 2 gives
  // the 5 that month, year and grand total show.
  const std::string days = "\n 04/03 ->     3 MSGs \n 05/03 ->     2 MSGs ";
  const struct {
    const Catalogue& catalogue;
    std::string expected;
  } cases[] = {
      {messages::kCatalogueEn,
       days + "\n  Total on month 03 =>     5\n\n   Total for the year 95 =>     5\n\n\n Total until now =>     5\n"},
      {messages::kCatalogueDe,
       days + "\n  Total im Monat 03 =>     5\n\n   Total im Jahr 95 =>     5\n\n\n Insgesamt bis jetzt =>     5\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(MsgList(tally, c.catalogue), c.expected);
  }
}

TEST(WriteMessageStatistics, LayoutOverMonthsYearsAndTheTableRange) {
  struct Count {
    int year, month, day, times;
  };
  struct Case {
    const char* label;
    int base_year;
    std::vector<Count> counts;
    std::string expected;
  };
  // The expected order comes from the writer's loops, not from the order of counting: 98 is
  // counted before 97 yet printed after it. 31/02 appears because each month is walked to day 31.
  // 40000 + 30000 = 70000 lies above 65535, so a total cut to 16 bits would show as 4464.
  const std::vector<Case> cases = {
      {"nothing counted", 70, {}, "\n Total until now =>     0\n"},
      {"two months of one year",
       70,
       {{95, 3, 4, 1}, {95, 11, 30, 2}},
       "\n 04/03 ->     1 MSGs \n  Total on month 03 =>     1\n"
       "\n 30/11 ->     2 MSGs \n  Total on month 11 =>     2\n"
       "\n   Total for the year 95 =>     3\n\n"
       "\n Total until now =>     3\n"},
      {"two consecutive years, the earlier first",
       70,
       {{98, 1, 2, 4}, {97, 12, 31, 1}},
       "\n 31/12 ->     1 MSGs \n  Total on month 12 =>     1\n\n   Total for the year 97 =>     1\n\n"
       "\n 02/01 ->     4 MSGs \n  Total on month 01 =>     4\n\n   Total for the year 98 =>     4\n\n"
       "\n Total until now =>     5\n"},
      {"a day the calendar lacks is listed",
       70,
       {{95, 2, 31, 1}},
       "\n 31/02 ->     1 MSGs \n  Total on month 02 =>     1\n\n   Total for the year 95 =>     1\n\n"
       "\n Total until now =>     1\n"},
      {"years from 1999 on print as counted from 1900",
       70,
       {{70, 1, 1, 1}, {126, 3, 5, 2}, {207, 12, 31, 1}},
       "\n 01/01 ->     1 MSGs \n  Total on month 01 =>     1\n\n   Total for the year 70 =>     1\n\n"
       "\n 05/03 ->     2 MSGs \n  Total on month 03 =>     2\n\n   Total for the year 126 =>     2\n\n"
       "\n 31/12 ->     1 MSGs \n  Total on month 12 =>     1\n\n   Total for the year 207 =>     1\n\n"
       "\n Total until now =>     4\n"},
      {"single-tasking table from 92",
       92,
       {{92, 1, 1, 1}, {95, 12, 31, 1}},
       "\n 01/01 ->     1 MSGs \n  Total on month 01 =>     1\n\n   Total for the year 92 =>     1\n\n"
       "\n 31/12 ->     1 MSGs \n  Total on month 12 =>     1\n\n   Total for the year 95 =>     1\n\n"
       "\n Total until now =>     2\n"},
      {"counts and totals beyond 16 bits print in full",
       70,
       {{95, 3, 4, 40000}, {95, 3, 5, 30000}},
       "\n 04/03 -> 40000 MSGs \n 05/03 -> 30000 MSGs \n  Total on month 03 => 70000\n"
       "\n   Total for the year 95 => 70000\n\n"
       "\n Total until now => 70000\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new tally for each case keeps its counts out of the next one.
    DayTally tally(c.base_year);
    for (const Count& n : c.counts) CountMany(tally, n.year, n.month, n.day, n.times);
    EXPECT_EQ(MsgList(tally, messages::kCatalogueEn), c.expected);
  }
}

}  // namespace
}  // namespace vuno::reports
