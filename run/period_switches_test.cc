/*
 * Runs ReadPeriodSwitches on whole argument lists against a fixed clock. One table holds lines
 * that are accepted, with the text and stamp expected for each end of the period; the other holds
 * lines that are refused, with the fault, the switch named and the value given back. Read supplies
 * the clock, Text makes a moment comparable as a string, and Stamp packs the expected fields
 * without calling the code under test, so a packing error there would show.
 */
#include "run/period_switches.h"

#include <gtest/gtest.h>

#include <vector>

#include "reports/web_report_data.h"
#include "testing/fixed_clock.h"

namespace vuno::run {
namespace {

// The stamp of a moment, from the field layout: years since 1980, month, day, hour,
// minute, seconds halved.
PackedStamp Stamp(uint32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute,
                  uint32_t second) {
  // For 1980-01-01 00:00:00 the year gives 0, the month 1 << 21 and the day 1 << 16, together
  // 0x00210000, the literal used in the table below. An odd second loses its last bit, so 58 and
  // 59 give the same stamp.
  return (year - 1980) << 25 | month << 21 | day << 16 | hour << 11 | minute << 5 | second / 2;
}

// Christmas 2026, a Friday, 11:00:00, with its seconds since 1970 as UTC has them.
testing::FixedClock Christmas() { return testing::FixedClock(2026, 12, 25, 11, 0, 0, 5, 1798196400); }

// Each call gets a new clock at the same moment, so --days counts from 2026-12-25 11:00:00 in
// every case and no case can disturb the next.
PeriodSwitchesRead Read(std::vector<std::string_view> args) {
  testing::FixedClock clock = Christmas();
  return ReadPeriodSwitches(args, clock);
}

// The dash keeps a missing moment apart from a real one.
std::string Text(const std::optional<ChosenTime>& t) { return t ? reports::LocalTimeText(t->time) : "-"; }

// A moment keeps the seconds as given while its stamp halves them: 18:30:59 is expected in the
// text, but the stamp is that of 18:30:58. A date alone becomes midnight for --since and 23:59:59
// for --until.
TEST(PeriodSwitches, AcceptedValues) {
  // From 2026-12-25, 730 days lead back to 2024-12-25 and 300 more to 2024-02-29, hence 1030.
  // 17160 days reach 1980-01-01 exactly and keep the hour 11, while 36500 would fall in January
  // 1927 and are moved up to the first second of 1980. The period from 10:00:00 to 10:00:02 is the
  // shortest that passes, one step of the stamp. In the line with -c, the date after the value of
  // --since belongs to no switch and changes nothing.
  struct Case {
    std::vector<std::string_view> args;
    std::string since;  // as the period's heading shows it, "-" for none
    PackedStamp since_stamp;
    std::string until;
    PackedStamp until_stamp;
  } cases[] = {
      {{"--since", "2026-11-01"}, "2026-11-01T00:00:00", Stamp(2026, 11, 1, 0, 0, 0), "-", 0},
      {{"--since", "2026-11-01T18:30"}, "2026-11-01T18:30:00", Stamp(2026, 11, 1, 18, 30, 0), "-", 0},
      {{"--since", "2026-11-01T18:30:59"}, "2026-11-01T18:30:59", Stamp(2026, 11, 1, 18, 30, 58), "-", 0},
      {{"--since=2024-02-29"}, "2024-02-29T00:00:00", Stamp(2024, 2, 29, 0, 0, 0), "-", 0},
      {{"--since", "1980-01-01"}, "1980-01-01T00:00:00", 0x00210000, "-", 0},
      {{"--until", "2026-11-30"}, "-", 0, "2026-11-30T23:59:59", Stamp(2026, 11, 30, 23, 59, 58)},
      {{"--until", "2026-11-30T12:00"}, "-", 0, "2026-11-30T12:00:00", Stamp(2026, 11, 30, 12, 0, 0)},
      {{"--until=2107-12-31T23:59:59"}, "-", 0, "2107-12-31T23:59:59", 0xFF9FBF7D},
      {{"--since", "2026-11-01", "--until", "2026-11-30"}, "2026-11-01T00:00:00", Stamp(2026, 11, 1, 0, 0, 0),
       "2026-11-30T23:59:59", Stamp(2026, 11, 30, 23, 59, 58)},
      {{"--since", "2026-11-01T10:00:00", "--until", "2026-11-01T10:00:02"}, "2026-11-01T10:00:00",
       Stamp(2026, 11, 1, 10, 0, 0), "2026-11-01T10:00:02", Stamp(2026, 11, 1, 10, 0, 2)},
      // --days: the run's start less N x 24 hours, across months, a leap day and years.
      {{"--days", "1"}, "2026-12-24T11:00:00", Stamp(2026, 12, 24, 11, 0, 0), "-", 0},
      {{"--days", "7"}, "2026-12-18T11:00:00", Stamp(2026, 12, 18, 11, 0, 0), "-", 0},
      {{"--days=0030"}, "2026-11-25T11:00:00", Stamp(2026, 11, 25, 11, 0, 0), "-", 0},
      {{"--days", "1030"}, "2024-02-29T11:00:00", Stamp(2024, 2, 29, 11, 0, 0), "-", 0},
      {{"--days", "17160"}, "1980-01-01T11:00:00", Stamp(1980, 1, 1, 11, 0, 0), "-", 0},
      // Further back than a stamp reaches: every message there can be.
      {{"--days", "36500"}, "1980-01-01T00:00:00", 0x00210000, "-", 0},
      {{"--days", "7", "--until", "2026-12-24"}, "2026-12-18T11:00:00", Stamp(2026, 12, 18, 11, 0, 0),
       "2026-12-24T23:59:59", Stamp(2026, 12, 24, 23, 59, 58)},
      // Other arguments are left alone, as before.
      {{"-c", "x.cfg", "--sincere", "-l", "--since", "2026-11-01", "2026-12-01"}, "2026-11-01T00:00:00",
       Stamp(2026, 11, 1, 0, 0, 0), "-", 0},
      {{}, "-", 0, "-", 0},
  };
  for (const Case& c : cases) {
    // The trace prints the arguments, so a failing row can be told from the others.
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const PeriodSwitchesRead read = Read(c.args);
    // The name is streamed only when the assertion fails, which is when there is a problem to read
    // it from.
    ASSERT_FALSE(read.problem.has_value()) << read.problem->switch_name;
    const PeriodSwitches& s = read.switches;
    EXPECT_EQ(Text(s.since), c.since);
    EXPECT_EQ(Text(s.until), c.until);
    // A missing moment counts as stamp 0, which no accepted one can have: the earliest,
    // 1980-01-01, is already 0x00210000.
    EXPECT_EQ(s.since ? s.since->stamp : 0, c.since_stamp);
    EXPECT_EQ(s.until ? s.until->stamp : 0, c.until_stamp);
    EXPECT_EQ(s.ChoosesPeriod(), c.since != "-" || c.until != "-");
    // No row names a report file, so a value here would mean that an argument went to the wrong
    // switch.
    EXPECT_FALSE(s.html_file.has_value());
    EXPECT_FALSE(s.json_file.has_value());
  }
}

// Covers both ways of giving a value, as the next argument and after =, and a file name with a
// blank, which stays whole.
TEST(PeriodSwitches, TheReportFilesAloneChooseNoPeriod) {
  const PeriodSwitchesRead read = Read({"--html", "nov.html", "--json=my stats.json"});
  ASSERT_FALSE(read.problem.has_value());
  EXPECT_EQ(read.switches.html_file, "nov.html");
  EXPECT_EQ(read.switches.json_file, "my stats.json");
  EXPECT_FALSE(read.switches.ChoosesPeriod());
}

TEST(PeriodSwitches, RefusedValues) {
  // The value is given back only for kBadTime and kBadDays; for the other faults it is empty. Some
  // rows look alike but fail at different checks: 100000 is too long for a day count, while 36501
  // has five digits and is over the limit. The time ending in Z has 20 characters and fails by its
  // length, while the one with a blank has the right 16 but lacks the T. 2100 divides by 100 and
  // not by 400, so it has no 29 February.
  struct Case {
    std::vector<std::string_view> args;
    SwitchFault fault;
    std::string_view switch_name;
    std::string_view value;
  } cases[] = {
      {{"--since", "1979-12-31"}, SwitchFault::kBadTime, "--since", "1979-12-31"},
      {{"--until", "2108-01-01"}, SwitchFault::kBadTime, "--until", "2108-01-01"},
      {{"--since", "2026-02-30"}, SwitchFault::kBadTime, "--since", "2026-02-30"},
      {{"--since", "2100-02-29"}, SwitchFault::kBadTime, "--since", "2100-02-29"},
      {{"--since", "2026-04-31"}, SwitchFault::kBadTime, "--since", "2026-04-31"},
      {{"--since", "2026-13-01"}, SwitchFault::kBadTime, "--since", "2026-13-01"},
      {{"--since", "2026-00-10"}, SwitchFault::kBadTime, "--since", "2026-00-10"},
      {{"--until", "2026-11-30T24:00"}, SwitchFault::kBadTime, "--until", "2026-11-30T24:00"},
      {{"--until", "2026-11-30T23:60"}, SwitchFault::kBadTime, "--until", "2026-11-30T23:60"},
      {{"--until", "2026-11-30T23:59:60"}, SwitchFault::kBadTime, "--until", "2026-11-30T23:59:60"},
      {{"--since", "2026-11-01 10:00"}, SwitchFault::kBadTime, "--since", "2026-11-01 10:00"},
      {{"--since", "2026-11-01t10:00"}, SwitchFault::kBadTime, "--since", "2026-11-01t10:00"},
      {{"--since", "2026-11-01T10"}, SwitchFault::kBadTime, "--since", "2026-11-01T10"},
      {{"--since", "2026-1-01"}, SwitchFault::kBadTime, "--since", "2026-1-01"},
      {{"--since", "26-11-01"}, SwitchFault::kBadTime, "--since", "26-11-01"},
      {{"--since", "2026/11/01"}, SwitchFault::kBadTime, "--since", "2026/11/01"},
      {{"--since", "2026-11-01T10:00:00Z"}, SwitchFault::kBadTime, "--since", "2026-11-01T10:00:00Z"},
      {{"--days", "0"}, SwitchFault::kBadDays, "--days", "0"},
      {{"--days", "36501"}, SwitchFault::kBadDays, "--days", "36501"},
      {{"--days", "100000"}, SwitchFault::kBadDays, "--days", "100000"},
      {{"--days", "+7"}, SwitchFault::kBadDays, "--days", "+7"},
      {{"--days", "7x"}, SwitchFault::kBadDays, "--days", "7x"},
      {{"--days", " 7"}, SwitchFault::kBadDays, "--days", " 7"},
      // A second occurrence, whatever its value.
      {{"--since", "2026-11-01", "--since", "2026-11-01"}, SwitchFault::kTwice, "--since", ""},
      {{"--until=2026-11-30", "--until", "nonsense"}, SwitchFault::kTwice, "--until", ""},
      {{"--days", "7", "--days"}, SwitchFault::kTwice, "--days", ""},
      {{"--html", "a.html", "--html", "b.html"}, SwitchFault::kTwice, "--html", ""},
      {{"--json", "a.json", "--json=a.json"}, SwitchFault::kTwice, "--json", ""},
      // A missing value: nothing follows, or an argument with a minus sign, or an empty one.
      {{"--since"}, SwitchFault::kNoValue, "--since", ""},
      {{"--until", "-c", "x.cfg"}, SwitchFault::kNoValue, "--until", ""},
      {{"--days", "-1"}, SwitchFault::kNoValue, "--days", ""},
      {{"--html", "--json", "x.json"}, SwitchFault::kNoValue, "--html", ""},
      {{"--json="}, SwitchFault::kNoValue, "--json", ""},
      {{"--html", ""}, SwitchFault::kNoValue, "--html", ""},
      // The period's start given twice over, and a period that ends before it begins.
      {{"--since", "2026-11-01", "--days", "7"}, SwitchFault::kSinceAndDays, "--days", ""},
      {{"--days", "7", "--since", "2026-11-01"}, SwitchFault::kSinceAndDays, "--since", ""},
      {{"--since", "2026-11-30", "--until", "2026-11-01"}, SwitchFault::kUntilNotLater, "--until", ""},
      {{"--until", "2026-12-01", "--days", "7"}, SwitchFault::kUntilNotLater, "--until", ""},
      // The same two-second step: nothing could be counted.
      {{"--since", "2026-11-01T10:00:00", "--until", "2026-11-01T10:00:01"}, SwitchFault::kUntilNotLater,
       "--until", ""},
      // The first problem on the line is the one told.
      {{"--days", "0", "--since", "1979-01-01"}, SwitchFault::kBadDays, "--days", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const PeriodSwitchesRead read = Read(c.args);
    // Stops the test before the lines below read through an empty optional.
    ASSERT_TRUE(read.problem.has_value());
    EXPECT_EQ(read.problem->fault, c.fault);
    EXPECT_EQ(read.problem->switch_name, c.switch_name);
    // The value must come back exactly as given, with blanks and signs, as in " 7" and "+7".
    EXPECT_EQ(read.problem->value, c.value);
  }
}

}  // namespace
}  // namespace vuno::run
