/*
 * Checks the figures behind the web report by building small scans in memory and comparing what
 * GatherWebReportData makes of them. A test fills the fixture's writers, roster and hidden names
 * and, where it needs times, receivers or quoted lines, counts messages into `extra` between
 * AreaBegun and AreaEnded. Inputs() then ends the scan, gives the writers their places in `list`,
 * sorts them and returns pointers into the fixture, so the writers must be complete before it is
 * called and the fixture must outlive the gathering. Message counts in `writers` and messages in
 * `extra` are filled separately: neither follows from the other.
 */
#include "reports/web_report_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "reports/ranking_sort.h"

namespace vuno::reports {
namespace {

// The name is copied without a length check, so it has to fit entry.name and its length a uint8_t.
// Only the name and the count are set; Inputs() fills in the order later.
scan::WriterEntry Writer(std::string_view name, uint64_t count) {
  scan::WriterEntry entry;
  std::memcpy(entry.name, name.data(), name.size());
  entry.name_length = static_cast<uint8_t>(name.size());
  entry.msgCount = count;
  return entry;
}

// Packs a DOS date into the upper 16 bits and the time into the lower: Stamp(1995, 9, 1, 12) has
// the date 15 << 9 | 9 << 5 | 1 = 0x1F21 and the time 12 << 11 = 0x6000, giving 0x1F216000.
// Nothing is range-checked, which lets the tests build a month 13 or an hour 24.
PackedStamp Stamp(int year, int month, int day, int hour) {
  const uint32_t date = static_cast<uint32_t>(((year - 1980) << 9) | (month << 5) | day);
  return (date << 16) | static_cast<uint32_t>(hour << 11);
}

// `extra` keeps a pointer to this object's own `list`, so a copied or moved fixture would still
// count against the old one's list. `list` is declared first and so outlives `extra`.
struct Fixture {
  std::vector<scan::WriterEntry> writers;
  LocalRoster roster;
  std::vector<std::string> hidden;
  scan::DayTally days{70};
  scan::WriterList list;  // the writers of the messages counted in `extra`
  scan::ExtraTally extra;

  Fixture() { extra.UseWriterList(&list); }

  WebReportInputs Inputs(int64_t best_count = 65535) {
    extra.ScanEnded();
    // The writers carry their places in the list the tally knows them by, as the
    // list's own entries do.
    for (scan::WriterEntry& writer : writers) {
      // A writer whose name is not in `list` keeps this value, which stands for no place there.
      // Tests that fill only `writers` leave all of them so.
      writer.order = UINT32_MAX;
      for (const scan::WriterEntry& met : list.entries()) {
        if (met.Name() == writer.Name()) writer.order = met.order;
      }
    }
    // Sorted before the span below is taken, since the gathering expects ranking order and does
    // not get the writers in any other way.
    SortWriters(writers);
    return {.program = "vuno-de",
            .version = "1.0.0",
            .board = "Die \x84rger-Box",
            .charset = Charset::kCp437,
            .writers = writers,
            .roster = &roster,
            .hidden_names = &hidden,
            .best_count = best_count,
            .days = &days,
            .extra = &extra,
            .counters = {.areas_seen = 3, .message_total = 70, .area_errors = 1, .duration = 1},
            .last_run = 0x0021BF7D,
            .write_back_time = {.year = 126, .month = 11, .mday = 23, .hour = 9, .minute = 5, .second = 7}};
  }
};

TEST(WebReportData, RankingIsThatOfTheListAndTheBusiestWritersLeaveOutOnlyHiddenNames) {
  Fixture f;
  // The literal is split after \x01 because a hex escape takes every hex digit that follows, and
  // the E of Evil is one.
  f.writers = {Writer("Carl", 5), Writer("Anna", 9), Writer("Hidden Harry", 7), Writer("Bob\x01" "Evil", 5),
               Writer("Guest", 8), Writer("M\x81ller", 1)};
  for (const char* user : {"Anna", "Bob\x01" "Evil", "Carl", "Hidden Harry", "M\x81ller"}) f.roster.Add(user);
  f.hidden = {"Hidden Harry"};
  const WebReportData d = GatherWebReportData(f.Inputs(3));
  // Of six writers, Guest is not in the roster and Hidden Harry is hidden. The limit of 3 then
  // cuts off the last one left, who has a single message.
  ASSERT_EQ(d.ranking.size(), 3u);
  EXPECT_EQ(d.ranking[0].name, "Anna");
  EXPECT_EQ(d.ranking[0].rank, 1u);
  EXPECT_EQ(d.ranking[1].name, "Bob?Evil");  // as USER.LST shows it
  EXPECT_EQ(d.ranking[2].name, "Carl");
  EXPECT_EQ(d.ranking[2].messages, 5u);
  // Neither the roster nor the limit of 3 applies to this list: only Hidden Harry is missing from
  // the six.
  ASSERT_EQ(d.top_writers.size(), 5u);
  EXPECT_EQ(d.top_writers[0].name, "Anna");
  EXPECT_EQ(d.top_writers[1].name, "Guest");
  EXPECT_FALSE(d.top_writers[1].local);
  EXPECT_EQ(d.top_writers[2].name, "Bob\xEF\xBF\xBD" "Evil");  // control bytes as U+FFFD
  EXPECT_TRUE(d.top_writers[2].local);
  EXPECT_EQ(d.top_writers[4].name, "M\xC3\xBCller");
  // The totals still include the hidden writer: six names, and 5 + 9 + 7 + 5 + 8 + 1 = 35
  // messages.
  EXPECT_EQ(d.writers, 6u);
  EXPECT_EQ(d.newer, 35u);
  EXPECT_EQ(d.board, "Die \xC3\xA4rger-Box");
  EXPECT_EQ(d.program, "vuno-de");
  EXPECT_EQ(d.areas, 3u);
  EXPECT_EQ(d.messages, 70);
  EXPECT_EQ(d.area_errors, 1u);
}

TEST(WebReportData, BusiestWritersStopAtFifty) {
  Fixture f;
  for (int i = 0; i < 60; ++i) f.writers.push_back(Writer("W" + std::to_string(100 + i), 200 - i));
  const WebReportData d = GatherWebReportData(f.Inputs());
  // The roster is empty here, and yet all 60 are ranked: an empty roster leaves nobody out.
  EXPECT_EQ(d.ranking.size(), 60u);
  ASSERT_EQ(d.top_writers.size(), kTopWriters);
  // Counts fall from 200 as the names rise from W100, so the fiftieth writer is i = 49, W149.
  EXPECT_EQ(d.top_writers.back().name, "W149");
}

// Seconds are stored halved, so 29 means 58. The values just out of range still fit their own
// fields, 60 in the six bits of the minute and 30 in the five of the seconds, so they do not spill
// over into a neighbour and turn into another valid time.
PackedStamp StampAt(int year, int month, int day, int hour, int minute = 0, int half_seconds = 0) {
  return Stamp(year, month, day, hour) | static_cast<uint32_t>(minute << 5 | half_seconds);
}

// The lists count the messages of calendar days only, wherever the day table put the
// others (a message of month 13 lands in January of the next year there).
TEST(WebReportData, PeriodDaysAndMonthsOfCalendarStampsOnly) {
  Fixture f;
  f.extra.AreaBegun("a.SQD");
  for (const PackedStamp stamp :
       {StampAt(1995, 3, 4, 9), StampAt(1995, 3, 4, 23, 59, 29), StampAt(1996, 1, 1, 0), StampAt(1995, 2, 28, 1)}) {
    f.extra.Count({.arrived = stamp, .to = "All", .subject = "x"});
  }
  for (const PackedStamp stamp : {StampAt(1995, 2, 31, 9), StampAt(1995, 2, 29, 9), StampAt(1995, 13, 1, 9),
                                  StampAt(1995, 0, 5, 9), StampAt(1995, 4, 0, 9), StampAt(1995, 3, 4, 24),
                                  StampAt(1995, 3, 4, 9, 60), StampAt(1995, 3, 4, 9, 0, 30)}) {
    f.extra.Count({.arrived = stamp, .to = "All", .subject = "x"});
  }
  f.extra.AreaEnded(12, false);
  const WebReportData d = GatherWebReportData(f.Inputs());
  // The fixture's last run 0x0021BF7D unpacked: date 0x0021 is year 0, month 1, day 1, and time
  // 0xBF7D is 23:59 with 29 half seconds.
  EXPECT_EQ(d.period_from, "1980-01-01T23:59:58");
  // LocalTime counts years from 1900 and months from 0, so 126 and 11 are December 2026.
  EXPECT_EQ(d.period_to, "2026-12-23T09:05:07");
  ASSERT_EQ(d.days.size(), 3u);
  EXPECT_EQ(DayLineText(d.days[0]), "1995-02-28");
  EXPECT_EQ(DayLineText(d.days[1]), "1995-03-04");
  // Three of the rejected stamps bear this same date with hour 24, minute 60 or second 60. Were
  // the date alone checked, the count would be 5.
  EXPECT_EQ(d.days[1].messages, 2u);
  EXPECT_EQ(DayLineText(d.days[2]), "1996-01-01");
  // A count of 2 here would mean that the stamp of month 13 had been taken in.
  EXPECT_EQ(d.days[2].messages, 1u);
  ASSERT_EQ(d.months.size(), 3u);
  EXPECT_EQ(DayLineText(d.months[1]), "1995-03");
  EXPECT_EQ(d.months[1].messages, 2u);
  EXPECT_EQ(DayLineText(d.months[2]), "1996-01");
  EXPECT_EQ(d.undated, 8u);
  // An undated message is left out of the hours and weekdays as well, so each sums to the 4 dated
  // ones and not to 12.
  uint64_t hours = 0, weekdays = 0;
  for (const uint64_t n : d.hours) hours += n;
  for (const uint64_t n : d.weekdays) weekdays += n;
  EXPECT_EQ(hours, 4u);
  EXPECT_EQ(weekdays, 4u);
  EXPECT_EQ(d.hours[23], 1u);
  EXPECT_EQ(StampText(0x1F216000), "1995-09-01T12:00:00");
}

// Days before the first year of the day table are not listed, as MSG.LST lists none;
// they are dated all the same.
TEST(WebReportData, DaysBeforeTheDayTableAreNotListed) {
  Fixture f;
  // The argument is the first year, counted from 1900. No messages are put into this table or the
  // fixture's own: the counts per day come from `extra`, and the table sets where the list starts.
  scan::DayTally from_1992(92);
  f.extra.AreaBegun("a.SQD");
  f.extra.Count({.arrived = StampAt(1991, 12, 31, 9), .to = "All", .subject = "x"});
  f.extra.Count({.arrived = StampAt(1992, 1, 1, 9), .to = "All", .subject = "x"});
  f.extra.AreaEnded(2, false);
  WebReportInputs inputs = f.Inputs();
  inputs.days = &from_1992;
  const WebReportData d = GatherWebReportData(inputs);
  ASSERT_EQ(d.days.size(), 1u);
  EXPECT_EQ(DayLineText(d.days[0]), "1992-01-01");
  // The message of 1991 is missing from the days but still counts by its hour, and it is not
  // undated.
  EXPECT_EQ(d.hours[9], 2u);
  EXPECT_EQ(d.undated, 0u);
}

// Each stamp has one field out of the calendar: month 0, 30 February, hour 24, and 30 half
// seconds, which would be second 60.
TEST(WebReportData, ALastRunThatNamesNoCalendarTimeGivesNoStart) {
  for (const PackedStamp last_run : {PackLastRun(1, 0, 80, 23, 59, 29), PackLastRun(30, 2, 126, 12, 0, 0),
                                     PackLastRun(1, 1, 126, 24, 0, 0), PackLastRun(1, 1, 126, 0, 0, 30)}) {
    Fixture f;
    WebReportInputs inputs = f.Inputs();
    inputs.last_run = last_run;
    EXPECT_EQ(GatherWebReportData(inputs).period_from, std::nullopt) << std::hex << last_run;
  }
}

TEST(WebReportData, AChosenEndOfThePeriodIsItsEndAsGiven) {
  Fixture f;
  WebReportInputs in = f.Inputs();
  in.last_run = 0x5D610000;  // 2026-11-01 00:00:00
  // Month 10 is November here, as months count from 0, while the packed stamp above counts them
  // from 1.
  in.until = LocalTime{.year = 126, .month = 10, .mday = 30, .hour = 23, .minute = 59, .second = 59};
  const WebReportData d = GatherWebReportData(in);
  EXPECT_EQ(d.period_from, "2026-11-01T00:00:00");
  EXPECT_EQ(d.period_to, "2026-11-30T23:59:59");  // not the write-back time
}

TEST(WebReportData, TopTwentyByCountThenByBytesWithHiddenReceiversAndWritersLeftOut) {
  Fixture f;
  f.hidden = {"Sysop"};
  f.extra.AreaBegun("a.SQD");
  // A list apart from the fixture's: it supplies the bytes per writer, while `extra` is told only
  // the receiver and the subject.
  scan::WriterList tally;
  const auto count = [&](std::string_view from, std::string_view to, std::string_view subject, uint64_t bytes) {
    tally.Tally(from, bytes);
    f.extra.Count({.arrived = Stamp(1995, 9, 1, 12), .to = to, .subject = subject});
  };
  for (int i = 0; i < 25; ++i) count("W" + std::to_string(i), "R" + std::to_string(i), "S" + std::to_string(i), 10);
  count("Sysop", "Sysop", "Re: S3", 1000);
  count("b", "b", "b", 5);
  count("B", "B", "B", 5);
  count("\x81", "\x81", "\x81", 5);
  f.extra.AreaEnded(29, false);
  // Taken after the last message, so that the entries hold their full byte sums.
  f.writers = tally.entries();
  const WebReportData d = GatherWebReportData(f.Inputs());
  ASSERT_EQ(d.receivers.size(), kTopEntries);
  EXPECT_EQ(d.receivers[0].text, "B");  // equal counts: byte order, capitals first
  EXPECT_EQ(d.receivers[1].text, "R0");
  EXPECT_EQ(d.receivers.back().text, "R3");  // B, R0, R1, R10 to R19, R2, R20 to R24, R3
  for (const CountedText& r : d.receivers) EXPECT_NE(r.text, "Sysop");
  // "Re: S3" is counted under S3, and the hidden sender does not remove it. "b" and "B" stay two
  // subjects; counted as one they would also reach 2 and come ahead of S3 by byte order.
  EXPECT_EQ(d.subjects[0].text, "S3");
  EXPECT_EQ(d.subjects[0].count, 2u);
  EXPECT_EQ(d.subjects[1].text, "B");
  ASSERT_EQ(d.text_bytes.size(), kTopEntries);
  // Sysop's 1000 bytes are skipped. The 25 writers with 10 bytes each tie and go by name, and they
  // fill the list before those with 5.
  EXPECT_EQ(d.text_bytes[0].text, "W0");
  EXPECT_EQ(d.text_bytes[0].count, 10u);
  for (const CountedText& w : d.text_bytes) EXPECT_NE(w.text, "Sysop");
  ASSERT_EQ(d.area_lines.size(), 1u);
  EXPECT_EQ(d.area_lines[0].newer, 29u);
  EXPECT_EQ(d.hours[12], 29u);
  // 1 September 1995 was a Friday, so index 0 is Monday.
  EXPECT_EQ(d.weekdays[4], 29u);
}

// More hidden names at the top than twice the list holds: the list still fills from
// the shown ones that follow.
TEST(WebReportData, TopTwentyBelowManyHiddenNames) {
  Fixture f;
  f.extra.AreaBegun("a.SQD");
  for (int i = 0; i < 60; ++i) {
    f.hidden.push_back("Hidden " + std::to_string(i));
    // Three messages each against one for a shown name put all 60 hidden names ahead of the shown
    // ones.
    for (int k = 0; k < 3; ++k) f.extra.Count({.arrived = Stamp(1995, 9, 1, 12), .to = f.hidden.back(), .subject = "x"});
  }
  for (int i = 0; i < 25; ++i) {
    // Starting at 100 gives the numbers equal length, so byte order is number order and the
    // twentieth is Shown 119.
    f.extra.Count({.arrived = Stamp(1995, 9, 1, 12), .to = "Shown " + std::to_string(100 + i), .subject = "x"});
  }
  f.extra.AreaEnded(205, false);
  const WebReportData d = GatherWebReportData(f.Inputs());
  ASSERT_EQ(d.receivers.size(), kTopEntries);
  EXPECT_EQ(d.receivers.front().text, "Shown 100");
  EXPECT_EQ(d.receivers.back().text, "Shown 119");
}

// Counts a newer message of `from` in the fixture's extra tally with the given text.
void Newer(Fixture& f, std::string_view from, uint32_t lines, uint32_t quoted, std::string_view program = "",
           std::optional<scan::NetAddress> net = std::nullopt) {
  scan::TextFacts facts;
  facts.lines = lines;
  facts.quoted = quoted;
  facts.program_length = static_cast<uint8_t>(program.size());
  std::memcpy(facts.program, program.data(), program.size());
  facts.origin = net;
  // The place in `list` is what ties the message's lines to its writer. Inputs() finds the same
  // place again by name, so a test must spell the name alike in `writers`.
  const uint64_t writer = f.list.TallyFromName(from);
  f.extra.Count(
      {.arrived = Stamp(2024, 6, 3, 12), .to = "All", .subject = "Hi", .from = from, .text = &facts, .writer = writer});
}

TEST(WebReportData, QuotersByShareThenLinesThenNameWithoutHiddenOrFewMessages) {
  Fixture f;
  f.hidden = {"Hidden"};
  f.extra.AreaBegun("a.SQD");
  const struct {
    const char* name;
    int messages;
    uint32_t lines, quoted;  // per message
  } kWriters[] = {
      {"Half", 5, 4, 2},       // 50.0 %
      {"HalfMore", 6, 4, 2},   // 50.0 %, more lines
      {"Third", 5, 3, 1},      // 33.3 %
      {"Thirds", 5, 300, 100}, // 33.3 %, more lines
      {"Alpha", 5, 3, 1},      // 33.3 %, as Third: name bytes decide
      {"Few", 4, 4, 4},        // 100 % but four messages
      {"Hidden", 5, 2, 2},
      {"Silent", 5, 0, 0},     // no written lines: no share
  };
  for (const auto& w : kWriters) {
    for (int i = 0; i < w.messages; ++i) Newer(f, w.name, w.lines, w.quoted);
    // Newer() adds nothing to `writers`, so the message count is given there a second time.
    f.writers.push_back(Writer(w.name, static_cast<uint64_t>(w.messages)));
  }
  f.extra.AreaEnded(0, false);
  const WebReportData d = GatherWebReportData(f.Inputs());
  std::vector<std::string> names;
  for (const QuoterLine& q : d.quoters) names.push_back(q.name);
  // Few is dropped for having fewer than kQuoterMessages, and Silent because a share of 0 lines
  // cannot be formed. Alpha and Third tie at 5 of 15 lines; Alpha was counted later, so its place
  // ahead comes from the name and not from the order of counting.
  EXPECT_EQ(names, (std::vector<std::string>{"HalfMore", "Half", "Thirds", "Alpha", "Third"}));
  EXPECT_EQ(d.quoters[0].share_tenths, 500u);
  EXPECT_EQ(d.quoters[0].lines, 24u);
  EXPECT_EQ(d.quoters[0].quoted, 12u);
  // 500 of 1500 lines are 333.3 tenths of a per cent, rounded to 333.
  EXPECT_EQ(d.quoters[2].share_tenths, 333u);
  // The busiest writers carry their lines too.
  ASSERT_FALSE(d.top_writers.empty());
  EXPECT_EQ(d.top_writers[0].name, "HalfMore");
  EXPECT_EQ(d.top_writers[0].lines, 24u);
}

TEST(WebReportData, ProgramsNetsAndZonesOfTheNewerMessages) {
  Fixture f;
  f.extra.AreaBegun("a.SQD");
  const scan::NetAddress moscow{2, 5020}, spb{2, 5030}, us{1, 123};
  for (int i = 0; i < 3; ++i) Newer(f, "A", 1, 0, "GoldED+/LNX", moscow);
  for (int i = 0; i < 2; ++i) Newer(f, "B", 1, 0, "Ed", us);
  Newer(f, "C", 1, 0, "Ed", spb);
  Newer(f, "D", 1, 0, "", std::nullopt);
  f.extra.AreaEnded(0, false);
  f.writers = {Writer("A", 3), Writer("B", 2), Writer("C", 1), Writer("D", 1)};
  const WebReportData d = GatherWebReportData(f.Inputs());
  // D's message names no program and no address, so it adds no entry to the programs, networks or
  // zones, though D is still among the area's writers.
  ASSERT_EQ(d.programs.size(), 2u);
  EXPECT_EQ(d.programs[0].text, "Ed");  // 3, ahead of GoldED's 3 by the bytes of the name
  EXPECT_EQ(d.programs[0].count, 3u);
  ASSERT_EQ(d.networks.size(), 3u);
  EXPECT_EQ(NetLineText(d.networks[0]), "2:5020");
  EXPECT_EQ(NetLineText(d.networks[1]), "1:123");
  EXPECT_EQ(NetLineText(d.networks[2]), "2:5030");
  ASSERT_EQ(d.zones.size(), 2u);
  EXPECT_EQ(d.zones[0].zone, 2u);
  // Zone 2 sums both its nets, 3 + 1.
  EXPECT_EQ(d.zones[0].messages, 4u);
  EXPECT_EQ(d.zones[1].messages, 2u);
  ASSERT_EQ(d.area_lines.size(), 1u);
  ASSERT_EQ(d.area_lines[0].writers.size(), 4u);
  EXPECT_EQ(d.area_lines[0].writers[0].text, "A");
}

TEST(WebReportData, PreviousPlacesAreLookedUpAsUserLstWritesTheNames) {
  Fixture f;
  f.writers = {Writer("Anna", 9), Writer("Bob\x01X", 5), Writer("Carl", 5), Writer("Dora", 1)};
  // A previous place is the position of the line in the list, not the number before the arrow,
  // which is the message count: Carl was first, Bob second, Anna third. Bob's control byte stands
  // as '?' there, so the lookup must use the name in that form.
  const PreviousRanking previous = PreviousRanking::Parse("  0007 => Carl\n  0006 => Bob?X\n  0001 => Anna\n");
  WebReportInputs in = f.Inputs();
  in.previous_ranking = &previous;
  const WebReportData d = GatherWebReportData(in);
  ASSERT_EQ(d.ranking.size(), 4u);
  EXPECT_TRUE(d.previous_ranking_known);
  EXPECT_EQ(d.ranking[0].previous_rank, 3u);  // Anna moved up two
  EXPECT_EQ(d.ranking[1].previous_rank, 2u);  // Bob, equal count with Carl, by name bytes first
  EXPECT_EQ(d.ranking[2].previous_rank, 1u);
  EXPECT_EQ(d.ranking[3].previous_rank, std::nullopt);
  // No previous USER.LST: no place has a previous one, and the page shows no changes.
  const WebReportData none = GatherWebReportData(f.Inputs());
  // The second Inputs() call leaves previous_ranking at its null default.
  EXPECT_FALSE(none.previous_ranking_known);
  EXPECT_EQ(none.ranking[0].previous_rank, std::nullopt);
}

}  // namespace
}  // namespace vuno::reports
