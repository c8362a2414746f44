// Arrival stamps that name no day or time of the calendar (damaged headers, hand-made
// bases): MSG.LST counts them where the day table puts them, the web reports leave them
// out of their days, months, hours and weekdays and count them as undated; a last-run
// time that names no calendar day has no start in the reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/python_json.h"
#include "tests/e2e/e2e_board.h"
#include "tests/e2e/web_board.h"

namespace vuno::e2e {
namespace {

class WebReportDates : public ::testing::TestWithParam<Program> {};

void MakeBoard(Board& board, const std::string& last_run) {
  board.AddArea("net", {
                           Arrived("Anna", 2024, 2, 28, 10),   // a Wednesday
                           Arrived("Anna", 2024, 2, 29, 11),   // a leap day, a Thursday
                           Arrived("Bob", 2024, 2, 30, 12),    // no such day
                           Arrived("Bob", 2024, 13, 5, 12),    // no such month: January 2025 in the day table
                           Arrived("Bob", 2024, 0, 5, 12),     // nor this: December 2023 there
                           Arrived("Bob", 2024, 3, 0, 12),     // day 0: 29 February there
                           Arrived("Carl", 2024, 3, 1, 25),    // no such hour
                           Arrived("Carl", 2024, 3, 1, 9, 61), // nor minute
                           Arrived("Carl", 2024, 3, 1, 9, 0, 62),  // nor second
                       });
  board.Write("liste.lst", "net\n");
  board.Write("vuno.cfg", "HtmlFile stats.html\nJsonFile stats.json\n" + last_run);
}

TEST_P(WebReportDates, StampsThatNameNoCalendarDayAreCountedAsUndated) {
  const Program& p = GetParam();
  if (const auto missing = testing::PythonJsonMissing()) GTEST_SKIP() << *missing;
  Board board;
  MakeBoard(board, "");
  const testing::RunResult run = board.Run(p);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(GrandTotalOf(board.Read("msg.lst")), 9u);  // MSG.LST counts every one
  EXPECT_EQ(testing::JsonMismatches(board.Read("stats.json"),
                                    {
                                        {"totals/new", "9"},
                                        {"totals/undated", "7"},
                                        {"days", R"([{"date": "2024-02-28", "messages": 1},
                                                     {"date": "2024-02-29", "messages": 1}])"},
                                        {"months", R"([{"month": "2024-02", "messages": 2}])"},
                                        {"hours", "[0,0,0,0,0,0,0,0,0,0,1,1,0,0,0,0,0,0,0,0,0,0,0,0]"},
                                        {"weekdays", "[0,0,1,1,0,0,0]"},
                                        {"period/from", R"("1980-01-01T23:59:58")"},
                                    }),
            "");
  const std::string page = board.Read("stats.html");
  for (const char* day : {"2024-02-30", "2025-01-05", "2023-12-05", "2024-03-01"}) {
    EXPECT_EQ(page.find(day), std::string::npos) << day;
  }
}

TEST_P(WebReportDates, ALastRunThatNamesNoCalendarTimeHasNoStart) {
  const Program& p = GetParam();
  if (const auto missing = testing::PythonJsonMissing()) GTEST_SKIP() << *missing;
  for (const char* last_run : {"LastMon 00\n", "LastDay 30\nLastMon 02\nLastYea 120\n", "LastHou 24\n"}) {
    SCOPED_TRACE(last_run);
    Board board;
    MakeBoard(board, last_run);
    const testing::RunResult run = board.Run(p);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(testing::JsonMismatches(board.Read("stats.json"), {{"period/from", "null"}}), "");
    const std::string page = board.Read("stats.html");
    EXPECT_NE(page.find(Pick(p, "New messages since the last run to <time id=\"period-to\"",
                             "Neue Nachrichten seit dem letzten Lauf bis <time id=\"period-to\"")),
              std::string::npos);
    EXPECT_EQ(page.find("period-from"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, WebReportDates, ::testing::ValuesIn(AllPrograms()), ProgramTestName());

}  // namespace
}  // namespace vuno::e2e
