/*
 * Builds one small board in Squish and compares what a run left on it with what a run left on a
 * board of the same messages in another format. SquishBoard lays down the shared files first and
 * then the three areas. The two Expect functions take boards whose runs are already over: they
 * read the written files back, pass the other board's text through as_squish where it names its
 * own files, mask whatever depends on the time of the run, and compare the rest as plain strings.
 */
#include "tests/e2e/same_outputs.h"

#include <gtest/gtest.h>

#include <regex>

#include "testing/text_match.h"
#include "testing/user_file_builder.h"

namespace vuno::e2e {

namespace {

// Keeps the key and blanks only its number, so "LastDay 01" becomes "LastDay ##". A key that is
// missing, or that stands without digits, still shows up as a difference.
std::string WithoutRunTime(const std::string& config) {
  return std::regex_replace(config, std::regex("(Last(Day|Mon|Yea|Hou|Min|Sec)) [0-9]+"), "$1 ##");
}

std::string WithoutClock(const std::string& text) {
  return std::regex_replace(testing::MaskClock(text), std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}"),
                            "YYYY-MM-DDTHH:MM:SS");
}

}  // namespace

// The last run is set to 1 March 1995, 12:00:00. The dates of the messages below are chosen around
// this moment, so changing it changes which of them are new.
const char* const kFormatBoardConfig =
    "; vuno configuration\r\nSetAuto\r\nMecFile\r\nStartLog\r\nLastDay 01\r\nLastMon 03\r\nLastYea 95\r\n"
    "LastHou 12\r\nLastMin 00\r\nLastSec 00\r\nMaxUser \r\n";

// Dora's two messages arrive exactly at the configured last run and two seconds after it, and
// Bob's a month before it. Anna's message of 4 March stands there twice, unchanged, as a
// duplicate. The others try a name of 36 characters, a name starting with a byte above 127, and a
// writing date fourteen years before the arrival.
std::vector<testing::SquishMessage> NetMessages() {
  testing::SquishMessage long_name = Arrived(std::string(36, 'L'), 1995, 3, 6);
  testing::SquishMessage high_first = Arrived("\x8E" "rger", 1995, 3, 6);
  testing::SquishMessage old_written = Arrived("Carl", 1995, 3, 7);
  old_written.date_written = testing::StoredDate(1981, 1, 1, 0, 0, 0);
  return {Arrived("Anna", 1995, 3, 4), Arrived("Bob", 1995, 2, 1), Arrived("Anna", 1995, 3, 4),
          Arrived("Anna", 1995, 3, 4, 23, 59, 58), Arrived("Dora", 1995, 3, 1, 12, 0, 0),
          Arrived("Dora", 1995, 3, 1, 12, 0, 2), long_name, high_first, old_written};
}

// Anna's message falls before the last run and in another year; Bob's second one arrives exactly
// at midnight.
std::vector<testing::SquishMessage> EchoMessages() {
  return {Arrived("Bob", 1995, 3, 5), Arrived("Carl", 1995, 3, 5), Arrived("Bob", 1995, 4, 5, 0, 0, 0),
          Arrived("Anna", 1994, 12, 31)};
}

std::vector<testing::SquishMessage> LocalMessages() { return {Arrived("Eve", 1995, 3, 8), Arrived("Anna", 1995, 3, 9)}; }

// The folders must exist before areas are added under them. "missing" is listed but never created,
// and Carl and Eve write messages without being in the user file.
void CommonFiles(Board& board) {
  board.dir.MakeDir("echo");
  board.dir.MakeDir("local");
  board.Write("liste.lst", "net\r\n  echo/area\r\nmissing\r\nlocal/area\r\n");
  board.Write("user.bbs", testing::ToString(testing::UserFileBuilder().Add("Anna").Add("Bob").Add("Dora").Build()));
  board.Write("top.mec", "[cls]TOP\n");
  board.Write("bottom.mec", "BOTTOM\n");
  board.Write("vuno.cfg", kFormatBoardConfig);
}

void SquishBoard(Board& board) {
  CommonFiles(board);
  board.AddArea("net", NetMessages());
  board.AddArea("echo/area", EchoMessages(), testing::SuffixCase::kLower);
  board.AddArea("local/area", LocalMessages());
}

void ExpectTheSquishBoardsOutputs(const Program& p, const Board& squish, const testing::RunResult& expected,
                                  const Board& board, const testing::RunResult& run, const NameMapping& as_squish) {
  EXPECT_EQ(run.exit_code, expected.exit_code);
  EXPECT_EQ(as_squish(run.out), expected.out);
  EXPECT_EQ(as_squish(run.err), expected.err);
  std::string log = as_squish(testing::MaskClock(board.Read("VUNO.LOG")));
  std::string expected_log = testing::MaskClock(squish.Read("VUNO.LOG"));
  if (p.threaded) {
    // The pattern expects the clock already masked as HH:MM:SS, which is why both logs go through
    // MaskClock first. It covers the English and the German wording.
    const std::regex roster("\n HH:MM:SS (Reading|Lese) USER.BBS ...\n");
    log = std::regex_replace(log, roster, "");
    expected_log = std::regex_replace(expected_log, roster, "");
  }
  EXPECT_EQ(log, expected_log) << testing::DescribeDifference(expected_log, log);
  for (const char* name : {"user.lst", "msg.lst"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(board.Read(name), squish.Read(name));
  }
  // Two empty lists would also compare equal above, so this makes sure there was something to
  // compare.
  EXPECT_FALSE(board.Read("user.lst").empty());
  EXPECT_EQ(testing::MaskClock(board.Read("VUNO.MEC")), testing::MaskClock(squish.Read("VUNO.MEC")));
  EXPECT_EQ(WithoutRunTime(board.Read("vuno.cfg")), WithoutRunTime(squish.Read("vuno.cfg")));
}

void ExpectTheSquishBoardsWebReports(const Board& squish, const Board& board, const std::string& format,
                                     const std::string& page_format, const NameMapping& as_squish) {
  const std::string json = board.Read("stats.json");
  const std::string format_field = "\"format\": \"" + format + "\"";
  EXPECT_NE(json.find(format_field), std::string::npos) << json;
  // The format name is swapped in both the document and the page, and only then does the caller's
  // mapping run. The check above has already proved that the board's own format stood in the
  // document.
  const auto squish_text = [&](std::string text) {
    text = std::regex_replace(text, std::regex(format_field), "\"format\": \"squish\"");
    return WithoutClock(as_squish(text));
  };
  EXPECT_EQ(squish_text(json), WithoutClock(squish.Read("stats.json")));
  const std::string html = squish_text(board.Read("stats.html"));
  const std::string expected_html = WithoutClock(squish.Read("stats.html"));
  // Puts a backslash before each dot and star so that the name is matched literally: "*.MSG"
  // becomes "\*\.MSG". Other pattern characters are left as they are.
  const std::string page_pattern = std::regex_replace(page_format, std::regex("[.*]"), "\\$&");
  EXPECT_EQ(std::regex_replace(html, std::regex(page_pattern), "Squish"), expected_html)
      << testing::DescribeDifference(expected_html, html);
}

}  // namespace vuno::e2e
