// Whole runs of the four programs: console streams, log, configuration and reports
// compared byte for byte, clock fields masked by form.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <regex>
#include <string>
#include <thread>

#include "testing/text_match.h"
#include "testing/user_file_builder.h"
#include "tests/e2e/e2e_board.h"

namespace vuno::e2e {
namespace {

using testing::MaskClock;

class RunSequence : public ::testing::TestWithParam<Program> {};

// The start of every "cannot open for reading" text, without its leading line feed.
std::string CannotOpen(const Program& p) {
  return Pick(p, "R-ERROR! Couldn't open ", "R-FEHLER! K\x94nnte Datei nicht bearbeiten : ");
}

// The roster reader's log line may stand anywhere among the scan's lines in the
// threaded programs; it is taken out (and counted) before the log is compared.
std::string WithoutRosterLine(const Program& p, std::string log) {
  const std::string line = Pick(p, "\n HH:MM:SS Reading USER.BBS ...\n", "\n HH:MM:SS Lese USER.BBS ...\n");
  const size_t at = log.find(line);
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos) log.erase(at, line.size());
  EXPECT_EQ(log.find(line), std::string::npos);
  return log;
}

// The scan's length in the last log line is whole seconds of the clock, at least 1, and
// a loaded machine may take longer: the line must hold a length of 1 or more and the
// rate that length gives, and is then written as a run of 1 second for the comparison.
std::string WithScanOfOneSecond(std::string log, int64_t messages) {
  static const std::regex kLength(" in (\\d+) sec\\. => (\\d+) MSG/sec\n");
  std::smatch m;
  if (!std::regex_search(log, m, kLength)) return log;
  const int64_t seconds = std::stoll(m[1].str());
  EXPECT_GE(seconds, 1);
  if (seconds >= 1) {
    EXPECT_EQ(std::stoll(m[2].str()), messages / seconds) << m[0];
  }
  return log.replace(m.position(0), m.length(0), " in 1 sec. => " + std::to_string(messages) + " MSG/sec\n");
}

void MakeBoard(Board& board, const std::string& config) {
  board.AddArea("net", {Arrived("Anna", 1995, 3, 4), Arrived("Bob", 1995, 2, 1), Arrived("Anna", 1995, 3, 4),
                        Arrived("Anna", 1995, 3, 4, 23, 59, 58)});
  board.dir.MakeDir("echo");
  board.AddArea("echo/area", {Arrived("Bob", 1995, 3, 5), Arrived("Carl", 1995, 3, 5), Arrived("Bob", 1995, 3, 5)},
                testing::SuffixCase::kLower);
  board.Write("liste.lst", "net\r\n  echo/area\r\n");
  board.Write("user.bbs", testing::ToString(testing::UserFileBuilder().Add("Anna").Add("Bob").Add("Dora").Build()));
  board.Write("top.mec", "[cls]TOP\n");
  board.Write("bottom.mec", "BOTTOM\n");
  board.Write("vuno.cfg", config);
}

const char* kConfig =
    "; vuno configuration\r\nSetAuto\r\nMecFile\r\nStartLog\r\nLastDay 01\r\nLastMon 03\r\nLastYea 95\r\n"
    "LastHou 12\r\nLastMin 00\r\nLastSec 00\r\nMaxUser \r\n";

TEST_P(RunSequence, CompleteRun) {
  const Program& p = GetParam();
  Board board;
  MakeBoard(board, kConfig);
  const testing::RunResult run = board.Run(p);
  ASSERT_TRUE(run.started) << run.error;
  EXPECT_EQ(run.exit_code, 0);
  const std::string processing = Pick(p, "Processing", "Bearbeite");
  EXPECT_EQ(run.out, "\n " + processing + " net.SQD   ...   4\n " + processing + " echo/area.sqd   ...   3" +
                         Pick(p, "\n\n Total => 7 MSGs processed", "\n\n Total => 7 MSGs bearbeitet"));
  EXPECT_EQ(run.err, Banner(p) + Notice(p) + "\a\a");

  std::string log = WithScanOfOneSecond(MaskClock(board.Read("VUNO.LOG")), 7);
  const std::string roster = Pick(p, "\n HH:MM:SS Reading USER.BBS ...\n", "\n HH:MM:SS Lese USER.BBS ...\n");
  const std::string expected_log =
      Pick(p, " Starting log activities on ", " Beginn der Protokolierung am ") +
      std::string(testing::kMaskedAsctime) + "\n" + (p.threaded ? "" : roster) +
      " HH:MM:SS " + processing + " net.SQD   ...   4\n" +
      " HH:MM:SS " + processing + " echo/area.sqd   ...   3\n" +
      Pick(p, " HH:MM:SS Sorting data ...\n HH:MM:SS Writting UserFile ...\n HH:MM:SS Writting MsgFile ...\n",
           " HH:MM:SS Sortiere Daten ...\n HH:MM:SS Schreibe UserFile ...\n HH:MM:SS Schreibe MsgFile ...\n") +
      Pick(p, " HH:MM:SS End. Scanned 2 Areas = 7 MSGs in 1 sec. => 7 MSG/sec\n\n",
           " HH:MM:SS Ende. Durchgesucht 2 Areas = 7 MSGs in 1 sec. => 7 MSG/sec\n\n");
  EXPECT_EQ(p.threaded ? WithoutRosterLine(p, log) : log, expected_log)
      << testing::DescribeDifference(expected_log, log);

  EXPECT_EQ(board.Read("user.lst"), "  0003 => Anna\n  0002 => Bob\n");
  EXPECT_EQ(MaskClock(board.Read("VUNO.MEC")),
            "[cls]TOP\n                           [white]on Www Mmm DD HH:MM:SS YYYY\n"
            "\n                           [red blink]0003[white] => [red blink]Anna[steady]\n"
            "                           [green]0002[white] => [green]Bob\nBOTTOM\n");
  EXPECT_EQ(board.Read("msg.lst"),
            "\n 04/03 ->     3 MSGs \n 05/03 ->     3 MSGs " +
                Pick(p, "\n  Total on month 03 =>     6\n\n   Total for the year 95 =>     6\n\n"
                        "\n Total until now =>     6\n",
                     "\n  Total im Monat 03 =>     6\n\n   Total im Jahr 95 =>     6\n\n"
                     "\n Insgesamt bis jetzt =>     6\n"));
}

// The written-back block is this run's time: the last area's log line in the threaded
// programs, the sort's log line in the single-tasking ones.
TEST_P(RunSequence, WriteBackReplacesTheBlockWithTheRunsTime) {
  const Program& p = GetParam();
  Board board;
  MakeBoard(board, kConfig);
  ASSERT_EQ(board.Run(p).exit_code, 0);
  const std::string config = board.Read("vuno.cfg");
  const std::regex block(
      "; vuno configuration\r\nSetAuto\r\nMecFile\r\nStartLog\r\nLastDay (\\d\\d)\r\nLastMon (\\d\\d)\r\n"
      "LastYea (\\d\\d\\d)\r\nLastHou (\\d\\d)\r\nLastMin (\\d\\d)\r\nLastSec (\\d\\d)\r\nMaxUser \r\n");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(config, m, block)) << config;
  const std::string log = board.Read("VUNO.LOG");
  const std::string marker = p.threaded ? Pick(p, " Processing echo", " Bearbeite echo")
                                        : Pick(p, " Sorting data", " Sortiere Daten");
  const size_t at = log.find(marker);
  ASSERT_NE(at, std::string::npos);
  const std::string hh = log.substr(at - 8, 2), mm = log.substr(at - 5, 2), ss = log.substr(at - 2, 2);
  EXPECT_EQ(m[4].str(), hh);
  EXPECT_EQ(m[5].str(), mm);
  EXPECT_EQ(std::stoi(m[6].str()), std::stoi(ss) / 2);

  // The stored date is the run's own: the date its log began on, or the day after when
  // the clock passed midnight in between (the stored time is then the earlier one).
  const std::string opening = Pick(p, " Starting log activities on ", " Beginn der Protokolierung am ");
  ASSERT_TRUE(log.starts_with(opening)) << log;
  std::tm date{};
  ASSERT_NE(::strptime(log.substr(opening.size(), 24).c_str(), "%a %b %d %H:%M:%S %Y", &date), nullptr) << log;
  const int began = date.tm_hour * 3600 + date.tm_min * 60 + date.tm_sec;
  if (std::stoi(hh) * 3600 + std::stoi(mm) * 60 + std::stoi(ss) < began) {
    date.tm_mday += 1;
    (void)::timegm(&date);  // carries into the month and the year
  }
  EXPECT_EQ(std::stoi(m[1].str()), date.tm_mday);
  EXPECT_EQ(std::stoi(m[2].str()), date.tm_mon + 1);
  EXPECT_EQ(std::stoi(m[3].str()), date.tm_year);
}

// A list that comes through a pipe (a script that writes the areas as it finds them)
// has each area walked once its line has come, not when the list has ended: its log
// line holds the time of the walk. The test writes the second line three seconds on.
TEST_P(RunSequence, AnAreaOfAListFedThroughAPipeIsWalkedWhenItsLineHasCome) {
  using namespace std::chrono_literals;
  const Program& p = GetParam();
  Board board;
  board.AddArea("net", {Arrived("Anna", 2026, 12, 20)});
  ASSERT_EQ(::mkfifo(board.dir.Path("liste.lst").c_str(), 0666), 0);
  const int feed = ::open(board.dir.Path("liste.lst").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(feed, 0);
  ASSERT_EQ(::write(feed, "net\n", 4), 4);
  testing::RunRequest request;
  request.timeout = 30s;
  request.while_running = [&](pid_t) {
    std::this_thread::sleep_for(3s);
    (void)!::write(feed, "gone\n", 5);
    ::close(feed);
  };
  const time_t fed = ::time(nullptr);
  const testing::RunResult run = board.RunWith(p, request);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string log = board.Read("VUNO.LOG");
  const size_t at = log.find(Pick(p, " Processing net.SQD", " Bearbeite net.SQD"));
  ASSERT_NE(at, std::string::npos) << log;
  ASSERT_GE(at, 8u);
  std::tm fed_at{};
  ASSERT_NE(::localtime_r(&fed, &fed_at), nullptr);
  const int logged = std::stoi(log.substr(at - 8, 2)) * 3600 + std::stoi(log.substr(at - 5, 2)) * 60 +
                     std::stoi(log.substr(at - 2, 2));
  const int since_fed = (logged - (fed_at.tm_hour * 3600 + fed_at.tm_min * 60 + fed_at.tm_sec) + 86400) % 86400;
  EXPECT_LE(since_fed, 2) << log;
  EXPECT_NE(log.find("gone.SQD"), std::string::npos) << log;  // the line after it was read too
}

// Without StartLog the block goes on a line of its own at the end; a last line without
// a line end is not acted on, so NoTone there leaves the bell in the beeps.
TEST_P(RunSequence, WriteBackWithoutStartLogAppendsOnALineOfItsOwn) {
  const Program& p = GetParam();
  Board board;
  board.Write("liste.lst", "");
  board.Write("vuno.cfg", "SetAuto\nNoTone");
  const testing::RunResult run = board.Run(p);
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err.substr(run.err.size() - 2), "\a\a");
  const std::regex appended(
      "SetAuto\nNoTone\nLastDay \\d\\d\nLastMon \\d\\d\nLastYea \\d\\d\\d\nLastHou \\d\\d\n"
      "LastMin \\d\\d\nLastSec \\d\\d\n");
  const std::string config = board.Read("vuno.cfg");
  EXPECT_TRUE(std::regex_match(config, appended)) << config;
}

TEST_P(RunSequence, WithoutAnyFileButTheAreaList) {
  const Program& p = GetParam();
  Board board;
  board.Write("liste.lst", "");
  const testing::RunResult run = board.Run(p);
  EXPECT_EQ(run.exit_code, 0);
  const std::string cannot = "\n" + CannotOpen(p);
  EXPECT_EQ(run.err, Banner(p) + cannot + "VUNO.CFG" +
                         Pick(p, "\nProcessing without configuration file...",
                              "\nSetze Bearbeitung fort, ohne KonfigurationsDatei...") +
                         Notice(p) + cannot + "user.bbs" +
                         Pick(p, "\nProceeding without USER.BBS", "\nMache weiter ohne USER.BBS") + "\a\a");
  EXPECT_EQ(run.out, Pick(p, "\n\n Total => 0 MSGs processed", "\n\n Total => 0 MSGs bearbeitet"));
  EXPECT_NE(WithScanOfOneSecond(MaskClock(board.Read("VUNO.LOG")), 0)
                .find(Pick(p, " End. Scanned 0 Areas = 0 MSGs in 1 sec. => 0 MSG/sec\n\n",
                           " Ende. Durchgesucht 0 Areas = 0 MSGs in 1 sec. => 0 MSG/sec\n\n")),
            std::string::npos);
  EXPECT_EQ(board.Read("user.lst"), "");
  EXPECT_FALSE(board.Exists("VUNO.MEC"));
  EXPECT_EQ(board.Read("msg.lst"), Pick(p, "\n Total until now =>     0\n", "\n Insgesamt bis jetzt =>     0\n"));
}

TEST_P(RunSequence, MissingAreaListEndsBeforeTheLog) {
  const Program& p = GetParam();
  Board board;
  board.Write("vuno.cfg", "LogFile run.log\n");
  const testing::RunResult run = board.Run(p, {"-lnone.lst"});
  EXPECT_EQ(run.exit_code, 251);
  const std::string cannot = "\n" + CannotOpen(p);
  EXPECT_EQ(run.err, Banner(p) + cannot + "none.lst" +
                         Pick(p, "\nTrying to load LISTE.LST", "\nVersuche zu laden: LISTE.LST") + cannot +
                         "LISTE.LST");
  EXPECT_FALSE(board.Exists("run.log"));
  EXPECT_FALSE(board.Exists("VUNO.LOG"));
}

TEST_P(RunSequence, SwitchesExaminedFromLastToFirst) {
  const Program& p = GetParam();
  Board board;
  board.Write("liste.lst", "");
  board.Write("mine.lst", "");
  board.Write("one.cfg", "LogFile one.log\nSetAuto\nLastDay 05\n");
  board.Write("two.cfg", "LogFile two.log\n");
  // "-C" and "/c" are no switches; "-c" takes its name from the next argument, and a
  // bare "-l" before another switch names "".
  const testing::RunResult run = board.Run(
      p, {"-cone.cfg", "-lmine.lst", "-ctwo.cfg", "-C", "/cx", "-c", "two.cfg", "-l", "-lmissing"});
  EXPECT_EQ(run.exit_code, 0);
  const std::string cannot = "\n" + CannotOpen(p);
  const std::string try_list = Pick(p, "\nTrying to load LISTE.LST", "\nVersuche zu laden: LISTE.LST");
  EXPECT_EQ(run.err.substr(0, Banner(p).size() + 2 * (cannot.size() + try_list.size()) + 7),
            Banner(p) + cannot + "missing" + try_list + cannot + try_list);
  EXPECT_TRUE(board.Exists("one.log"));
  EXPECT_FALSE(board.Exists("two.log"));
  // A -c file is read only: SetAuto writes nothing back.
  EXPECT_EQ(board.Read("one.cfg"), "LogFile one.log\nSetAuto\nLastDay 05\n");
}

TEST_P(RunSequence, EmptyLogFileNameEndsWith253) {
  const Program& p = GetParam();
  Board board;
  board.Write("liste.lst", "");
  board.Write("vuno.cfg", "LogFile \n");
  const testing::RunResult run = board.Run(p);
  EXPECT_EQ(run.exit_code, 253);
  EXPECT_EQ(run.err, Banner(p) + Notice(p) +
                         Pick(p, "\nA-ERROR! Couldn't open ", "\nA-FEHLER! K\x94nnte Datei nicht bearbeiten : "));
}

TEST_P(RunSequence, AreaErrorsAndStopOnError) {
  const Program& p = GetParam();
  Board board;
  board.AddArea("good", {Arrived("Anna", 1995, 3, 4)});
  testing::SquishBuilder builder;
  builder.Add(Arrived("Bob", 1995, 3, 4)).Add(Arrived("Bob", 1995, 3, 4));
  testing::Bytes cut = builder.Build().sqd;
  cut.resize(cut.size() - 200);
  board.Write("cut.SQD", testing::ToString(cut));
  board.Write("liste.lst", "good\nmissing\ncut\n");
  board.Write("user.bbs", testing::ToString(testing::UserFileBuilder().Add("Anna").Add("Bob").Build()));
  board.Write("vuno.cfg", "NoTone\n");
  const std::string cannot = CannotOpen(p);
  const std::string damaged = Pick(p, "R-ERROR! Damaged message chain in ", "R-FEHLER! Nachrichtenkette besch\x84" "digt in ");

  const testing::RunResult run = board.Run(p);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, Banner(p) + Notice(p) + "\n" + cannot + "missing.SQD" + "\n" + damaged + "cut.SQD" + "  " +
                         Pick(p, "\n\a\n !!! Errors found !!!\a\n", "\n\a\n !!! Fehler gefunden !!!\a\n"));
  std::string log = MaskClock(board.Read("VUNO.LOG"));
  if (p.threaded) log = WithoutRosterLine(p, log);
  EXPECT_NE(log.find("   1\n" + cannot + "missing.SQD\n"), std::string::npos);
  EXPECT_NE(log.find("cut.SQD   ...   2\n" + damaged + "cut.SQD\n"), std::string::npos);
  EXPECT_NE(log.find(Pick(p, " !!! Errors found !!!   !!! Errors found !!!   !!! Errors found !!!\n\n",
                          " !!! Fehler gefunden !!!   !!! Fehler gefunden !!!   !!! Fehler gefunden !!!\n\n")),
            std::string::npos);
  EXPECT_EQ(board.Read("user.lst"), "  0001 => Anna\n  0001 => Bob\n");

  board.Write("vuno.cfg", "StopOnError\nSetAuto\nLastDay 01\n");
  std::remove(board.dir.Path("VUNO.LOG").c_str());
  const testing::RunResult stopped = board.Run(p);
  EXPECT_EQ(stopped.exit_code, 64);
  // The roster reader may write its line before, between or after the scan's lines,
  // or not at all when the run ends first.
  std::string stop_log = MaskClock(board.Read("VUNO.LOG"));
  const std::string roster = Pick(p, "\n HH:MM:SS Reading USER.BBS ...\n", "\n HH:MM:SS Lese USER.BBS ...\n");
  if (const size_t at = stop_log.find(roster); at != std::string::npos) stop_log.erase(at, roster.size());
  const std::string stop_tail = cannot + "missing.SQD\n\n";
  ASSERT_GE(stop_log.size(), stop_tail.size());
  EXPECT_EQ(stop_log.substr(stop_log.size() - stop_tail.size()), stop_tail);
  EXPECT_EQ(board.Read("user.lst"), "");
  EXPECT_EQ(board.Read("msg.lst"), "");
  EXPECT_EQ(board.Read("vuno.cfg"), "StopOnError\nSetAuto\nLastDay 01\n");
}

// The day table starts in 1970 in the threaded programs and in 1992 in the single-tasking
// ones, and runs to 2107 in both: a message of 1991 is listed by the first only, one of
// 2026 by both, with the year counted from 1900.
TEST_P(RunSequence, DayTableYearsOfTheBuild) {
  const Program& p = GetParam();
  Board board;
  board.AddArea("net", {Arrived("Anna", 1991, 12, 31), Arrived("Bob", 2026, 1, 2), Arrived("Bob", 2107, 12, 31)});
  board.Write("liste.lst", "net\n");
  board.Write("vuno.cfg", "");
  ASSERT_EQ(board.Run(p).exit_code, 0);
  const std::string y1991 = Pick(p, "\n 31/12 ->     1 MSGs \n  Total on month 12 =>     1\n\n   Total for the year 91 =>     1\n\n",
                                 "\n 31/12 ->     1 MSGs \n  Total im Monat 12 =>     1\n\n   Total im Jahr 91 =>     1\n\n");
  const std::string rest =
      Pick(p, "\n 02/01 ->     1 MSGs \n  Total on month 01 =>     1\n\n   Total for the year 126 =>     1\n\n"
              "\n 31/12 ->     1 MSGs \n  Total on month 12 =>     1\n\n   Total for the year 207 =>     1\n\n",
           "\n 02/01 ->     1 MSGs \n  Total im Monat 01 =>     1\n\n   Total im Jahr 126 =>     1\n\n"
           "\n 31/12 ->     1 MSGs \n  Total im Monat 12 =>     1\n\n   Total im Jahr 207 =>     1\n\n");
  const std::string total = Pick(p, "\n Total until now =>     ", "\n Insgesamt bis jetzt =>     ");
  EXPECT_EQ(board.Read("msg.lst"), p.threaded ? y1991 + rest + total + "3\n" : rest + total + "2\n");
  // Every writer is tallied, listed or not in the day table.
  EXPECT_EQ(board.Read("user.lst"), "  0002 => Bob\n  0001 => Anna\n");
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, RunSequence, ::testing::ValuesIn(AllPrograms()), ProgramTestName());

}  // namespace
}  // namespace vuno::e2e
