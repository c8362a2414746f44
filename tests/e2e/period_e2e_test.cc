// Reports of a chosen period: runs with --since, --days and --until count only the
// messages of the period, store no time and post nothing, and switches that cannot
// stand end the run before it begins.
#include <gtest/gtest.h>

#include <ctime>
#include <set>

#include "testing/python_json.h"
#include "testing/squish_reader.h"
#include "tests/e2e/web_board.h"

namespace vuno::e2e {
namespace {

// Runs the programs as separate processes on boards of messages with known arrival times, then
// judges them by exit code, console text and the files left in the board's directory.
// MakePeriodBoard and kConfig give a fixed calendar with a stored last run, so expected totals can
// be counted by hand; the --days test builds its messages from the present clock instead. A run
// must come before the reads of msg.lst, user.lst or the reports, since it is what writes them.
// Whether a run counted as a regular one shows in two places: the stored time in vuno.cfg and the
// number of messages in the stats area.
class Period : public ::testing::TestWithParam<Program> {};

// Counted from 2026-01-01 on, as a regular run would: every message of the board.
const char* kConfig =
    "SetAuto\r\nEchoArea stats\r\nAddress 2:240/5\r\nStartLog\r\nLastDay 01\r\nLastMon 01\r\nLastYea 126\r\n"
    "LastHou 00\r\nLastMin 00\r\nLastSec 00\r\n";

// November 2026 and the messages around its two ends, in a Squish and a JAM area: of
// the 11 messages, 3 + 2 arrived after 2026-11-01 00:00:00 and up to 2026-11-30
// 23:59:59 (stored as 23:59:58, as the stamp keeps two-second steps).
void MakePeriodBoard(Board& board) {
  // The start is exclusive: for --since 2026-11-01 Anna's message at exactly 00:00:00 is out and
  // Bob's, two seconds later, is in. With Carl's and Bob's of 30 November that makes the 3.
  board.AddArea("net", {Arrived("Anna", 2026, 10, 31, 23, 59, 58), Arrived("Anna", 2026, 11, 1, 0, 0, 0),
                        Arrived("Bob", 2026, 11, 1, 0, 0, 2), Arrived("Carl", 2026, 11, 15, 12, 0, 0),
                        Arrived("Bob", 2026, 11, 30, 23, 59, 59), Arrived("Anna", 2026, 12, 1, 0, 0, 0),
                        Arrived("Anna", 2026, 12, 20)});
  // Listed second in liste.lst, so this is areas/1 in the JSON document. Only Dora's messages of
  // 20 and 30 November fall in the month.
  board.AddJamArea("jam", {Arrived("Dora", 2026, 10, 31, 23, 59, 59), Arrived("Dora", 2026, 11, 20),
                           Arrived("Dora", 2026, 11, 30, 23, 59, 59), Arrived("Eve", 2026, 12, 1, 0, 0, 1)});
  // The echo area is left out of liste.lst, so its one message is not among the 11 read. A ranking
  // posted by a run shows as a second message here.
  board.AddArea("stats", {Arrived("Sysop", 2026, 1, 1)}, testing::SuffixCase::kLower);
  board.Write("liste.lst", "net\r\njam\r\n");
  board.Write("user.bbs", "");  // every writer counts as a user
  // LastYea counts from 1900, so 126 is 2026. The file must be written exactly as kConfig, because
  // tests compare it byte for byte after the run.
  board.Write("vuno.cfg", kConfig);
}

// Puts each day and its count into one string, as in "11-01=1 11-15=1 ". Every entry ends in a
// space, so expected strings need the trailing one too; no days give "".
std::string Lines(const std::vector<std::pair<std::string, uint64_t>>& days) {
  std::string text;
  for (const auto& [day, count] : days) text += day + "=" + std::to_string(count) + " ";
  return text;
}

TEST_P(Period, SinceAndUntilCountOnlyThePeriodStoreNothingAndPostNothing) {
  const Program& p = GetParam();
  Board board;
  MakePeriodBoard(board);
  // Both files are kept from before the run, to be compared byte for byte afterwards.
  const std::string echo_data = board.Read("stats.sqd");
  const std::string echo_index = board.Read("stats.sqi");
  const testing::RunResult run =
      board.Run(p, {"--since", "2026-11-01", "--until", "2026-11-30", "--html", "nov.html",
                    "--json=nov.json"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, Banner(p) + Notice(p) + "\a\a");  // no word of a time not stored
  // The console total is of messages read, not of those inside the period, hence 11 here against
  // the 5 of msg.lst.
  EXPECT_NE(run.out.find("Total => 11 MSGs"), std::string::npos) << run.out;
  // Anna and Eve are missing: their messages all lie outside the period, and a writer with none
  // inside it gets no line.
  EXPECT_EQ(board.Read("user.lst"), "  0002 => Bob\n  0002 => Dora\n  0001 => Carl\n");
  const std::string msg_lst = board.Read("msg.lst");
  // The areas are merged by day: 11-20 comes from the JAM area alone, and 11-30 is Bob's message
  // from net plus Dora's from jam.
  EXPECT_EQ(Lines(DaysOf(msg_lst)), "11-01=1 11-15=1 11-20=1 11-30=2 ");
  EXPECT_EQ(GrandTotalOf(msg_lst), 5u);
  EXPECT_EQ(board.Read("vuno.cfg"), kConfig);
  EXPECT_EQ(board.Read("stats.sqd"), echo_data);
  EXPECT_EQ(board.Read("stats.sqi"), echo_index);
  EXPECT_NE(board.Read("VUNO.LOG").find("MSG/sec"), std::string::npos);  // the log as in any run

  // The page's heading gives the chosen times.
  const std::string page = board.Read("nov.html");
  EXPECT_NE(page.find("<time id=\"period-from\" datetime=\"2026-11-01T00:00:00\">"), std::string::npos);
  EXPECT_NE(page.find("<time id=\"period-to\" datetime=\"2026-11-30T23:59:59\">"), std::string::npos);
  // Skipping leaves the test at this point, so only the JSON comparison is lost without Python;
  // failures noted above still count.
  if (const auto missing = testing::PythonJsonMissing()) GTEST_SKIP() << *missing;
  // The hours add up to the 5 new messages: slot 0 is Bob's at 00:00:02, slot 12 is Carl's and
  // Dora's at noon, slot 23 is the two late on 30 November.
  EXPECT_EQ(testing::JsonMismatches(
                board.Read("nov.json"),
                {{"period", R"({"from": "2026-11-01T00:00:00", "to": "2026-11-30T23:59:59"})"},
                 {"totals",
                  R"({"areas": 2, "messages": 11, "new": 5, "writers": 3, "area_errors": 0, "undated": 0})"},
                 {"areas/0/new", "3"},
                 {"areas/1/new", "2"},
                 {"hours", "[1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2]"}}),
            "");
}

TEST_P(Period, TheSameBoardWithoutTheSwitchesCountsStoresAndPostsAsAlways) {
  const Program& p = GetParam();
  Board board;
  MakePeriodBoard(board);
  const testing::RunResult run = board.Run(p);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(GrandTotalOf(board.Read("msg.lst")), 11u);
  EXPECT_NE(board.Read("vuno.cfg"), kConfig);
  const auto echo = testing::LoadSquishFiles(board.dir.Path("stats"));
  ASSERT_TRUE(echo);
  // A threaded program adds its ranking to the Sysop's message, making 2; the others do not post,
  // so 1 remains.
  EXPECT_EQ(testing::ReadSquish(echo->sqd, echo->sqi).messages.size(), p.threaded ? 2u : 1u);
}

TEST_P(Period, UntilAloneCountsFromTheLastRunAndStoresNothing) {
  const Program& p = GetParam();
  Board board;
  MakePeriodBoard(board);
  const testing::RunResult run = board.Run(p, {"--until", "2026-11-30T23:59:57"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // From 2026-01-01 on, without the two messages stored at 23:59:58 of the last day.
  EXPECT_EQ(Lines(DaysOf(board.Read("msg.lst"))), "10-31=2 11-01=2 11-15=1 11-20=1 ");
  EXPECT_EQ(board.Read("vuno.cfg"), kConfig);
}

// A message `days_ago` x 24 hours (and `hours` more) before the present moment, in the
// time zone of the runs (UTC).
testing::SquishMessage ArrivedBefore(const std::string& from, int days_ago, int hours) {
  // The clock is read anew for each message, a little before the program reads it for itself, so
  // ages come out slightly greater in the run than asked for here.
  const time_t when = std::time(nullptr) - static_cast<time_t>(days_ago * 86400 + hours * 3600);
  struct tm t {};
  gmtime_r(&when, &t);
  // struct tm counts years from 1900 and months from 0, while Arrived takes calendar numbers.
  return Arrived(from, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

TEST_P(Period, DaysCountsTheLastDaysBeforeTheRun) {
  const Program& p = GetParam();
  Board board;
  // The messages near the limit stand an hour to either side of it: 7 days and 1 hour is out, 6
  // days and 23 hours is in. The seconds a run takes therefore cannot move one across. Bob's two
  // and Carl's one make the 3.
  board.AddArea("net", {ArrivedBefore("Anna", 8, 0), ArrivedBefore("Anna", 7, 1), ArrivedBefore("Bob", 6, 23),
                        ArrivedBefore("Bob", 0, 1), ArrivedBefore("Carl", 0, 1)});
  board.Write("liste.lst", "net\n");
  board.Write("vuno.cfg", "SetAuto\n");
  const testing::RunResult run = board.Run(p, {"--days", "7"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(GrandTotalOf(board.Read("msg.lst")), 3u);
  EXPECT_EQ(board.Read("user.lst"), "  0002 => Bob\n  0001 => Carl\n");
  EXPECT_EQ(board.Read("vuno.cfg"), "SetAuto\n");
}

TEST_P(Period, TheReportSwitchesNameTheFilesAndTheRunIsARegularOne) {
  const Program& p = GetParam();
  Board board;
  MakePeriodBoard(board);
  // Both report keys are set but only --html is given, which shows that a switch replaces its own
  // key and leaves the other alone.
  const std::string config = std::string(kConfig) + "HtmlFile config.html\r\nJsonFile config.json\r\n";
  board.Write("vuno.cfg", config);
  const testing::RunResult run = board.Run(p, {"--html", "switch.html"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(board.Exists("switch.html"));
  EXPECT_FALSE(board.Exists("config.html"));
  EXPECT_TRUE(board.Exists("config.json"));  // the other key still holds
  EXPECT_EQ(GrandTotalOf(board.Read("msg.lst")), 11u);
  EXPECT_NE(board.Read("vuno.cfg"), config);  // the time of the run is stored
  const auto echo = testing::LoadSquishFiles(board.dir.Path("stats"));
  ASSERT_TRUE(echo);
  EXPECT_EQ(testing::ReadSquish(echo->sqd, echo->sqi).messages.size(), p.threaded ? 2u : 1u);
  // The page of a regular run spans the last run to this one.
  EXPECT_NE(board.Read("switch.html").find("<time id=\"period-from\" datetime=\"2026-01-01T00:00:00\">"),
            std::string::npos);
}

TEST_P(Period, AReportSwitchNamingAFileOfTheBoardIsRefusedAsItsKeyWouldBe) {
  const Program& p = GetParam();
  Board board;
  MakePeriodBoard(board);
  const testing::RunResult run =
      board.Run(p, {"--since", "2026-11-01", "--html", "vuno.cfg", "--json", "net.SQD"});
  // A refused report is only a warning: the run goes on, writes its lists and still ends with 0.
  EXPECT_EQ(run.exit_code, 0) << run.err;
  for (const char* name : {"vuno.cfg", "net.SQD"}) {
    const std::string text =
        Pick(p, "\nW-ERROR! Couldn't open ", "\nW-FEHLER! K\x94nnte Datei nicht bearbeiten : ") + name;
    EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
  }
  EXPECT_EQ(board.Read("vuno.cfg"), kConfig);
  // Without --until only the start cuts: of 11 messages, the two of 31 October and the one at
  // 2026-11-01 00:00:00 drop out. The full count also shows that net.SQD was not overwritten by
  // the report.
  EXPECT_EQ(GrandTotalOf(board.Read("msg.lst")), 8u);  // from the start on, both areas read whole
}

TEST_P(Period, SwitchesThatCannotStandEndWith2BeforeTheBanner) {
  const Program& p = GetParam();
  const std::string usage =
      Pick(p, "Usage: ", "Aufruf: ") + p.name +
      Pick(p, " [-c FILE] [-l FILE] [--since WHEN | --days N] [--until WHEN] [--html FILE] [--json FILE]\n",
           " [-c DATEI] [-l DATEI] [--since ZEIT | --days N] [--until ZEIT] [--html DATEI] [--json DATEI]\n");
  const std::string bad_time = Pick(p,
                                    ": give a local time YYYY-MM-DD, YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS"
                                    " from 1980-01-01 to 2107-12-31\n",
                                    ": erwartet eine Ortszeit wie 2026-11-01, 2026-11-01T18:30 oder"
                                    " 2026-11-01T18:30:00 vom 1980-01-01 bis 2107-12-31\n");
  const std::string bad_days = Pick(p, ": give a number of days from 1 to 36500\n",
                                    ": erwartet eine Zahl von Tagen von 1 bis 36500\n");
  // The bad values sit just past the limits, such as 36501 days, or name no real time, such as 30
  // February. A switch is not taken as the value of the one before it, so "--since -l" lacks one.
  // The German text is split after \xE1 because the "e" that follows is a hex digit and would be
  // read into the escape.
  struct Case {
    std::vector<std::string> args;
    std::string reason;  // after "<program>: "
  } cases[] = {
      {{"--since", "1979-12-31"}, "--since 1979-12-31" + bad_time},
      {{"--until", "2108-01-01"}, "--until 2108-01-01" + bad_time},
      {{"--since=2026-02-30"}, "--since 2026-02-30" + bad_time},
      {{"--until", "2026-11-30T24:00"}, "--until 2026-11-30T24:00" + bad_time},
      {{"--days", "0"}, "--days 0" + bad_days},
      {{"--days", "36501"}, "--days 36501" + bad_days},
      {{"--html", "a.html", "--html", "b.html"},
       Pick(p, "--html may stand only once\n", "--html darf nur einmal stehen\n")},
      {{"--days", "7", "--days", "7"},
       Pick(p, "--days may stand only once\n", "--days darf nur einmal stehen\n")},
      {{"-c", "vuno.cfg", "--json"}, Pick(p, "--json needs a value\n", "--json braucht einen Wert\n")},
      {{"--since", "-l", "liste.lst"}, Pick(p, "--since needs a value\n", "--since braucht einen Wert\n")},
      {{"--since", "2026-11-01", "--days", "7"},
       Pick(p, "--since and --days cannot stand together\n",
            "--since und --days schlie\xE1" "en einander aus\n")},
      {{"--since", "2026-11-30", "--until", "2026-11-01"},
       Pick(p, "--until must be later than the start of the period\n",
            "--until muss nach dem Beginn des Zeitraums liegen\n")},
  };
  // Each case gets a fresh board, so files left by one run cannot hide or cause a difference in
  // the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Board board;
    MakePeriodBoard(board);
    const std::set<std::string> files = board.dir.Names();
    const testing::RunResult run = board.Run(p, c.args);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.out, "");
    // Compared whole, so a banner or any further message would fail. The reason names switch and
    // value with a space between them, even where they were given with "=".
    EXPECT_EQ(run.err, usage + p.name + ": " + c.reason);
    // The same set of names means that no log, list or report was created.
    EXPECT_EQ(board.dir.Names(), files);
    EXPECT_EQ(board.Read("vuno.cfg"), kConfig);
  }
}

TEST_P(Period, HelpListsTheSwitchesWithAMonthlyAndAWeeklyExample) {
  const Program& p = GetParam();
  Board board;
  // "--days 0" alone ends with 2, so exit code 0 shows that --help wins over a bad value beside
  // it. No area, list or configuration is set up for it.
  const testing::RunResult run = board.Run(p, {"--help", "--days", "0"});  // --help answers first
  EXPECT_EQ(run.exit_code, 0);
  // The elements must all be std::string for the braced list to have one type, hence the explicit
  // conversion. The two examples start with a line break, so they match only at the start of a
  // line.
  for (const std::string& line :
       {Pick(p, "  --since WHEN   ", "  --since ZEIT   "), std::string("  --days N       "),
        Pick(p, "  --until WHEN   ", "  --until ZEIT   "), Pick(p, "  --html FILE    ", "  --html DATEI   "),
        Pick(p, "  --json FILE    ", "  --json DATEI   "),
        "\n  " + std::string(p.name) + " --since 2026-11-01 --until 2026-11-30 --html nov.html\n",
        "\n  " + std::string(p.name) + " --days 7 --html "}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line;
  }
}

// Runs every test above once for each program AllPrograms() returns, so expectations that differ
// between them have to branch on the parameter, as with Pick and p.threaded.
INSTANTIATE_TEST_SUITE_P(AllPrograms, Period, ::testing::ValuesIn(AllPrograms()), ProgramTestName());

}  // namespace
}  // namespace vuno::e2e
