// The HTML page and the JSON document as whole runs of the four programs write them:
// nothing changes without their keys, and with them both carry the run's figures.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "testing/python_json.h"

#include "testing/text_match.h"
#include "tests/e2e/web_board.h"

namespace vuno::e2e {
namespace {

using testing::JsonExpectation;
using testing::JsonQuoted;

// An element gets a comma only once something follows the bracket, so {3,0} gives "[3,0]" and an
// empty vector gives "[]".
std::string NumberList(const std::vector<uint64_t>& numbers) {
  std::string text = "[";
  for (const uint64_t n : numbers) text += (text.size() > 1 ? "," : "") + std::to_string(n);
  return text + "]";
}

// Holds no state of its own: a test takes its program from GetParam() and builds its own boards,
// so no run sees the files of another.
class WebReports : public ::testing::TestWithParam<Program> {};

// The web keys are kept apart from the base configuration, so that a board with reports differs
// from a plain one by these two lines alone.
const char* kConfig = "MecFile\r\nAddress 2:240/5\r\n";
const char* kWebKeys = "HtmlFile stats.html\r\nJsonFile stats.json\r\n";

// The roster reader's log line stands anywhere among the scan's lines in the threaded
// programs; it is left out of the comparison.
std::string WithoutRosterLines(const std::string& file) {
  // The clock is masked first, since the lines searched for below are spelled with HH:MM:SS and
  // match nothing in an unmasked log.
  std::string text = testing::MaskClock(file);
  for (const char* line : {"\n HH:MM:SS Reading USER.BBS ...\n", "\n HH:MM:SS Lese USER.BBS ...\n"}) {
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line)) text.erase(at, std::strlen(line));
  }
  return text;
}

// Runs the same program on two boards that differ only in the web keys, then compares exit codes,
// both output streams, the folder listings and the contents of the four ordinary output files.
TEST_P(WebReports, TheKeysAddTwoFilesAndChangeNothingElse) {
  const Program& p = GetParam();
  Board plain, web;
  MakeWebBoard(plain, kConfig);
  MakeWebBoard(web, std::string(kConfig) + kWebKeys);
  const testing::RunResult a = plain.Run(p);
  const testing::RunResult b = web.Run(p);
  EXPECT_EQ(a.exit_code, 0);
  EXPECT_EQ(b.exit_code, 0);
  EXPECT_EQ(a.out, b.out);
  EXPECT_EQ(a.err, b.err);
  // Listed after the run, so the set holds the input files and the ordinary output. With the two
  // report names added it must equal the web board's listing exactly; a temporary file left behind
  // would fail there.
  std::set<std::string> files = plain.dir.Names();
  EXPECT_EQ(files.count("stats.html") + files.count("stats.json"), 0u);
  files.insert({"stats.html", "stats.json"});
  EXPECT_EQ(web.dir.Names(), files);
  // These are compared with masked clocks because the two runs may fall into different seconds.
  for (const char* name : {"user.lst", "msg.lst", "VUNO.MEC", "VUNO.LOG"}) {
    SCOPED_TRACE(name);
    const std::string x = WithoutRosterLines(plain.Read(name)), y = WithoutRosterLines(web.Read(name));
    EXPECT_EQ(x, y) << testing::DescribeDifference(x, y);
  }
}

// The expectations come from two sources: fixed figures of the web board, and the rows read back
// from the run's own user.lst and msg.lst. The document is thus held against the text reports of
// the same run.
TEST_P(WebReports, TheJsonDocumentCarriesTheRunsFigures) {
  const Program& p = GetParam();
  Board board;
  MakeWebBoard(board, std::string(kConfig) + kWebKeys);
  const testing::RunResult run = board.Run(p);
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_NE(run.out.find("Total => 23 MSGs"), std::string::npos);
  const auto ranking = RankingOf(board.Read("user.lst"));
  // Two parsed rows are pinned to known names before the parsed ranking serves as an expectation
  // further down.
  EXPECT_EQ(ranking[1].second, "<script>alert(1)</script>");
  EXPECT_EQ(ranking[3].second, "Ctl?X");
  const auto days = DaysOf(board.Read("msg.lst"));
  EXPECT_EQ(GrandTotalOf(board.Read("msg.lst")), 23u);
  // Skipping only here lets the checks of the text output above run on machines without Python
  // too.
  if (const auto missing = testing::PythonJsonMissing()) GTEST_SKIP() << *missing;

  // Each entry pairs a path into the document with the JSON text expected there: a number picks an
  // array element, "#" stands for the array's length. The three areas give 12 + 11 + 0 = 23
  // messages, and the missing one is the single area error. An area's writer list need not add up
  // to its message count: net.SQD lists 3 + 3 + 2 + 1 + 1 = 10 of 12.
  std::vector<JsonExpectation> expect = {
      {"format", "1"},
      {"program", JsonQuoted(p.name)},
      // The single-tasking programs read no Address line.
      {"board", p.threaded ? R"("2:240/5")" : R"("vuno")"},
      {"period/from", R"("1980-01-01T23:59:58")"},
      {"totals", R"({"areas": 3, "messages": 23, "new": 23, "writers": 7, "area_errors": 1, "undated": 0})"},
      {"ranking/#", std::to_string(ranking.size())},
      {"writers/#", "6"},  // Hidden Hugo left out
      {"writers/5", R"({"name": "Bob", "messages": 1, "local": false, "lines": 1, "quoted": 0})"},
      {"writers/0/local", "true"},
      {"writers/3/name", JsonQuoted("Ctl\xEF\xBF\xBDX")},
      {"writers/4/name", JsonQuoted("M\xC3\xBCller")},
      {"days/#", std::to_string(days.size())},
      {"months", R"([{"month": "2024-06", "messages": 23}])"},
      {"hours", NumberList(WebBoardHours())},
      {"weekdays", NumberList(WebBoardWeekdays())},
      // The busiest writers of each area leave Hidden Hugo out too.
      {"areas", R"([
          {"path": "net.SQD", "format": "squish", "messages": 12, "new": 12, "status": "ok", "writers": [
            {"name": "<script>alert(1)</script>", "messages": 3}, {"name": "Anna Smith", "messages": 3},
            {"name": "Quote\"Amp&Co", "messages": 2}, {"name": "Bob", "messages": 1},
            {"name": "Ctl\ufffdX", "messages": 1}]},
          {"path": "echo.SQD", "format": "squish", "messages": 11, "new": 11, "status": "ok", "writers": [
            {"name": "Anna Smith", "messages": 3}, {"name": "<script>alert(1)</script>", "messages": 2},
            {"name": "Ctl\ufffdX", "messages": 2}, {"name": "Quote\"Amp&Co", "messages": 2},
            {"name": "M\u00fcller", "messages": 1}]},
          {"path": "missing.SQD", "format": null, "messages": 0, "new": 0, "status": "missing", "writers": []}])"},
      {"subjects", R"([{"subject": "Hello", "messages": 23}])"},
      {"receivers/0", R"({"name": "All", "messages": 11})"},
      {"bytes/0", R"({"name": "Quote\"Amp&Co", "bytes": 540})"},
  };
  // Ranks count from 1 and array places from 0, so ranking/0 has rank 1. Names are expected as
  // user.lst spells them: ranking/3 is "Ctl?X", where the writers section has U+FFFD for the same
  // character.
  for (size_t i = 0; i < ranking.size(); ++i) {
    const std::string at = "ranking/" + std::to_string(i) + "/";
    expect.push_back({at + "rank", std::to_string(i + 1)});
    expect.push_back({at + "messages", std::to_string(ranking[i].first)});
    expect.push_back({at + "name", JsonQuoted(ranking[i].second)});
  }
  // The day rows carry no year, so it is put in front: 06-03 becomes 2024-06-03. This holds only
  // while the board's messages all lie in 2024, as the single month expected above says.
  for (size_t i = 0; i < days.size(); ++i) {
    const std::string at = "days/" + std::to_string(i) + "/";
    expect.push_back({at + "date", JsonQuoted("2024-" + days[i].first)});
    expect.push_back({at + "messages", std::to_string(days[i].second)});
  }
  const std::string doc = board.Read("stats.json");
  EXPECT_EQ(testing::JsonMismatches(doc, expect), "");
  // Only a non-empty version is asked for, not a certain one, so a new version number leaves the
  // test passing.
  const std::optional<std::string> version = testing::JsonScript(doc, "out(doc['version'])");
  EXPECT_TRUE(version && !version->empty());
}

TEST_P(WebReports, AReportThatCannotBeWrittenIsReportedAndTheRunGoesOn) {
  const Program& p = GetParam();
  Board board;
  // The configuration given here has no LastDay, so finding that word in vuno.cfg afterwards shows
  // that the run wrote it.
  MakeWebBoard(board, "SetAuto\r\nHtmlFile no/such/dir/stats.html\r\nJsonFile stats.json\r\n");
  const testing::RunResult run = board.Run(p);
  EXPECT_EQ(run.exit_code, 0);
  // \x94 is the o with umlaut in the DOS code page 437, the byte the German text is expected to
  // hold. The escape ends at the "n" because that is no hex digit.
  const std::string text = p.german ? "W-FEHLER! K\x94nnte Datei nicht bearbeiten : no/such/dir/stats.html"
                                    : "W-ERROR! Couldn't open no/such/dir/stats.html";
  // The newline in front demands that the message starts a line; the one behind it in the log
  // check demands that the line ends right after the path.
  EXPECT_NE(run.err.find("\n" + text), std::string::npos) << run.err;
  EXPECT_NE(board.Read("VUNO.LOG").find(text + "\n"), std::string::npos);
  EXPECT_TRUE(board.Exists("stats.json"));
  EXPECT_FALSE(board.Read("user.lst").empty());
  EXPECT_NE(board.Read("vuno.cfg").find("LastDay"), std::string::npos);  // the write-back still happens
}

// Both keys naming one file, in two spellings: the file holds the page, whole, the
// document is refused, and nothing is left beside it.
TEST_P(WebReports, BothKeysNamingOneFileLeaveThePage) {
  const Program& p = GetParam();
  Board board;
  MakeWebBoard(board, std::string(kConfig) + "HtmlFile stats.out\r\nJsonFile ./stats.out\r\n");
  // Taken before the run, so everything the run creates has to be named in the insert below.
  std::set<std::string> files = board.dir.Names();
  const testing::RunResult run = board.Run(p);
  ASSERT_EQ(run.exit_code, 0);
  const std::string refused = p.german ? "\nW-FEHLER! K\x94nnte Datei nicht bearbeiten : ./stats.out"
                                       : "\nW-ERROR! Couldn't open ./stats.out";
  // The refusal begins with a newline, so its "W-" stands one place further on: found at 40, the
  // first warning must be at 41. A warning about the page ahead of it would move the first "W-"
  // and fail the check.
  EXPECT_EQ(run.err.find("W-"), run.err.find(refused) + 1) << run.err;
  EXPECT_EQ(board.Read("stats.out").rfind("<!DOCTYPE html>", 0), 0u);
  files.insert({"stats.out", "user.lst", "msg.lst", "VUNO.MEC", "VUNO.LOG"});
  EXPECT_EQ(board.dir.Names(), files);
}

// Runs each test above once per program; without this line the parameterized tests would have no
// program to run with.
INSTANTIATE_TEST_SUITE_P(AllPrograms, WebReports, ::testing::ValuesIn(AllPrograms()), ProgramTestName());

}  // namespace
}  // namespace vuno::e2e
