/*
 * Checks the stored block at three levels: its text alone, its place in a file, and the decision
 * whether it may be stored after an edit. The functions work on strings, so no file is opened and
 * WriteLastRun itself is not run. Times are fixed through CalendarTime, which makes the expected
 * blocks exact. Most expectations are whole files, so a byte changed outside the block fails too.
 */
#include "run/last_run_writer.h"

#include <gtest/gtest.h>

#include "common/text_reader.h"
#include "run/configuration.h"

namespace vuno::run {
namespace {

const messages::Catalogue& kTexts = messages::kCatalogueEn;

TEST(LastRunWriter, BlockTexts) {
  // CalendarTime takes March as 3, and the block shows 03 again; second 5 is halved to 02.
  EXPECT_EQ(LastRunBlock(kTexts, CalendarTime(1995, 3, 3, 9, 7, 5), "\n"),
            "LastDay 03\nLastMon 03\nLastYea 95\nLastHou 09\nLastMin 07\nLastSec 02\n");
  // Year 2026 is written as 126 and second 59 as 29, here with CR LF after each line.
  EXPECT_EQ(LastRunBlock(kTexts, CalendarTime(2026, 12, 22, 23, 59, 59), "\r\n"),
            "LastDay 22\r\nLastMon 12\r\nLastYea 126\r\nLastHou 23\r\nLastMin 59\r\nLastSec 29\r\n");
}

// Each row is a file made of head, old block and tail, and only the middle part may change. The
// block takes its line end from the first line of the file, so it has CR LF even where the old
// lines end in LF. In the Ctrl-Z rows the tail begins with that byte.
TEST(LastRunWriter, ReplacesTheOldBlockWhateverItsWidth) {
  const LocalTime t = CalendarTime(2026, 12, 22, 14, 5, 9);
  const std::string new_block = "LastDay 22\r\nLastMon 12\r\nLastYea 126\r\nLastHou 14\r\nLastMin 05\r\nLastSec 04\r\n";
  const std::string head = "SetAuto\r\nStartLog\r\n";
  // The offset a StartLog line at the end of head would give, 19 bytes.
  const int64_t at = static_cast<int64_t>(head.size());
  struct Case {
    const char* name;
    std::string old_block;
    std::string tail;
  } cases[] = {
      {"same width", "LastDay 21\r\nLastMon 12\r\nLastYea 126\r\nLastHou 09\r\nLastMin 00\r\nLastSec 00\r\n",
       "MecFile\r\n"},
      {"two-digit year", "LastDay 01\r\nLastMon 01\r\nLastYea 99\r\nLastHou 09\r\nLastMin 00\r\nLastSec 00\r\n",
       "MecFile /bbs/\r\n"},
      {"hand-written short values", "LastDay 1\r\nLastMon 1\r\nLastYea 99\r\n", "SetAuto\r\n"},
      {"no block below StartLog", "", "MaxUser /bbs/\r\nNoTone\r\n"},
      {"block at the end without line end",
       "LastDay 21\r\nLastMon 12\r\nLastYea 126\r\nLastHou 09\r\nLastMin 00\r\nLastSec 00", ""},
      {"more than six last-run lines: only six replaced",
       "LastDay 1\nLastDay 2\nLastDay 3\nLastDay 4\nLastDay 5\nLastDay 6\n", "LastDay 7\r\n"},
      // The reader stops at a Ctrl-Z: the block's last line ends there, and the lines
      // the sysop put behind it stay unread.
      {"block ended by a Ctrl-Z",
       "LastDay 21\r\nLastMon 12\r\nLastYea 126\r\nLastHou 09\r\nLastMin 00\r\nLastSec 00", "\x1A\r\nNoTone\r\n"},
      {"a Ctrl-Z right below StartLog", "", "\x1A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One expectation serves all rows, because head and tail must come back byte for byte.
    EXPECT_EQ(RewriteLastRun(head + c.old_block + c.tail, at, kTexts, t), head + new_block + c.tail);
  }
}

TEST(LastRunWriter, WithoutStartLogTheBlockIsAppendedOnItsOwnLine) {
  const LocalTime t = CalendarTime(1995, 3, 3, 9, 7, 5);
  const std::string block = "LastDay 03\nLastMon 03\nLastYea 95\nLastHou 09\nLastMin 07\nLastSec 02\n";
  EXPECT_EQ(RewriteLastRun("SetAuto\n", 0, kTexts, t), "SetAuto\n" + block);
  // NoTone has no line end, so one is added before the block.
  EXPECT_EQ(RewriteLastRun("SetAuto\nNoTone", 0, kTexts, t), "SetAuto\nNoTone\n" + block);
  // An empty file gets no blank line in front of the block.
  EXPECT_EQ(RewriteLastRun("", 0, kTexts, t), block);
  // Before the Ctrl-Z that ends the file for the reader, so the next run reads it.
  EXPECT_EQ(RewriteLastRun("SetAuto\n\x1A", 0, kTexts, t), "SetAuto\n" + block + "\x1A");
  EXPECT_EQ(RewriteLastRun("SetAuto\n\x1A\nNoTone\n", 0, kTexts, t), "SetAuto\n" + block + "\x1A\nNoTone\n");
}

TEST(LastRunWriter, LineEndOfTheFile) {
  EXPECT_EQ(LineEndOf("a\r\nb\n"), "\r\n");
  // The first line end decides, even when later ones differ.
  EXPECT_EQ(LineEndOf("a\nb\r\n"), "\n");
  EXPECT_EQ(LineEndOf("no line end"), "\n");
  // An LF as the very first byte has nothing before it that could be a CR.
  EXPECT_EQ(LineEndOf("\n"), "\n");
}

// Uses the same reader and profile as the merge below, so both sides of the comparison are read by
// the same rules.
Settings ReadSettings(std::string_view file) {
  MemoryByteSource source(std::vector<unsigned char>(file.begin(), file.end()));
  TextReader reader(source);
  Settings settings;
  ReadConfiguration(reader, kThreadedProfile, settings);
  return settings;
}

// The file a run read, then the file as the sysop saved it during the run: the time is
// stored into the saved file at its own StartLog position, unless the sysop set the
// last-run values or took SetAuto out.
TEST(LastRunWriter, MergesTheSysopsEditOrLeavesTheSysopsValues) {
  // With StartLog moved or taken out, the old last-run lines stay where they are, and the new
  // block behind them wins because later lines overwrite earlier ones. Taking out LastDay 01 is no
  // change, since 1 is also its default, whereas the added LastHou 07 differs from the default and
  // stops the merge. An emptied file has no SetAuto and so stores nothing.
  const LocalTime t = CalendarTime(2026, 12, 22, 14, 5, 9);
  const std::string block = "LastDay 22\nLastMon 12\nLastYea 126\nLastHou 14\nLastMin 05\nLastSec 04\n";
  const std::string read = "SetAuto\nStartLog\nLastDay 01\nLastYea 95\nNoTone\n";
  const struct {
    const char* what;
    std::string now;
    // No value means that nothing is to be written and the sysop's file stands.
    std::optional<std::string> stored;
  } cases[] = {
      {"unchanged", read, "SetAuto\nStartLog\n" + block + "NoTone\n"},
      {"a line above", "MecFile\n" + read, "MecFile\nSetAuto\nStartLog\n" + block + "NoTone\n"},
      {"StartLog moved", "SetAuto\nNoTone\nLastDay 01\nLastYea 95\nStartLog\n",
       "SetAuto\nNoTone\nLastDay 01\nLastYea 95\nStartLog\n" + block},
      {"StartLog taken out", "SetAuto\nLastDay 01\nLastYea 95\n", "SetAuto\nLastDay 01\nLastYea 95\n" + block},
      {"a value written differently", "SetAuto\nStartLog\nLastDay 1\nLastYea 1995\n",
       "SetAuto\nStartLog\n" + block},
      {"a value changed", "SetAuto\nStartLog\nLastDay 02\nLastYea 95\nNoTone\n", std::nullopt},
      {"a value line taken out", "SetAuto\nStartLog\nLastYea 95\nNoTone\n", "SetAuto\nStartLog\n" + block + "NoTone\n"},
      {"a value line added", read + "LastHou 07\n", std::nullopt},
      {"SetAuto taken out", "StartLog\nLastDay 01\nLastYea 95\nNoTone\n", std::nullopt},
      {"emptied", "", std::nullopt},
  };
  // Read once from the unedited file, as a run does when it begins, and compared with every edited
  // version.
  const Settings at_start = ReadSettings(read);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MergeLastRun(c.now, at_start, kThreadedProfile, kTexts, t), c.stored);
  }
}

}  // namespace
}  // namespace vuno::run
