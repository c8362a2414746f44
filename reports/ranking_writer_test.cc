// Tests of USER.LST and VUNO.MEC: which writers are shown and listed, the bulletin's
// frame, heading, ranks and colours, its creation failure, and how names are escaped.
#include "reports/ranking_writer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testing/fixed_clock.h"
#include "testing/temp_dir.h"
#include "testing/writer_entry.h"

namespace vuno::reports {
namespace {

using scan::WriterEntry;
using ::vuno::testing::Entry;
using Status = RankingResult::Status;

// Both the heading and the rank lines begin with this indent; in rank 1's line it comes after the
// leading newline.
const std::string kIndent(27, ' ');

// Sunday, 5 March 1995, 14:05:08.
::vuno::testing::FixedClock MarchClock() { return {1995, 3, 5, 14, 5, 8, 0, 794412308}; }

// Must agree with MarchClock below any change of date: a one-digit day is padded with a blank,
// hence the two blanks before the 5. The blank line that follows the heading belongs to rank 1's
// line, so a bulletin without ranks would not have it.
const std::string kHeading = kIndent + "[white]on Sun Mar  5 14:05:08 1995\n";

// Two digits keep one name from being the beginning of another. Unpadded, "Place 1" would begin
// "Place 10", so a roster holding only place 10 would make place 1 local too. Holds for places up
// to 99.
std::string Place(int place) { return "Place " + std::string(place < 10 ? "0" : "") + std::to_string(place); }

// Writers in ranking order: place p has 100 - p messages.
std::vector<WriterEntry> Places(int n) {
  // The counts fall from 99, so the list is already in the order WriteRanking expects and needs no
  // sort. Keep n at 100 or less: place 101 would have -1 messages, which the cast turns into a
  // huge count.
  std::vector<WriterEntry> writers;
  for (int p = 1; p <= n; ++p) writers.push_back(Entry(Place(p), static_cast<uint64_t>(100 - p)));
  return writers;
}

// The expected USER.LST text for these places. The fixed "00" pads two-digit counts only, so it
// fits places 1 to 90: place 2 gives "  0098 => Place 02", while place 91, with 9 messages, would
// get three digits.
std::string PlaceLines(const std::vector<int>& places) {
  std::string text;
  for (const int p : places) text += "  00" + std::to_string(100 - p) + " => " + Place(p) + "\n";
  return text;
}

std::vector<std::string> PlaceNames(const std::vector<int>& places) {
  std::vector<std::string> names;
  for (const int p : places) names.push_back(Place(p));
  return names;
}

// An empty list gives the empty roster, which makes every writer local. A case that wants nobody
// local therefore needs a foreign name in the roster, such as "Carl".
LocalRoster Roster(const std::vector<std::string>& names) {
  LocalRoster roster;
  for (const std::string& name : names) roster.Add(name);
  return roster;
}

// What one run left on disk, read back after the list was closed. `bulletin` is nullopt when no
// VUNO.MEC exists, which differs from an empty file.
struct Outcome {
  RankingResult result;
  std::string user_list;
  std::optional<std::string> bulletin;
};

// GoogleTest builds a new fixture for each test, so files last from one Run to the next within a
// test but not into another test. Tests with several runs either rely on that or call UseSubdir.
class WriteRankingTest : public ::testing::Test {
 protected:
  // Runs WriteRanking with the bulletin and its frame files in the test directory.
  // Files of the next run go to the subdirectory `name`, so cases of a table never see
  // each other's frame files.
  void UseSubdir(const std::string& name) {
    // The directory is made first because WriteFile may put frame files there before Run is
    // called. The slash lets `sub_` be put straight in front of a file name.
    dir_.MakeDir(name);
    sub_ = name + "/";
  }
  void WriteFile(const std::string& name, const std::string& bytes) { dir_.WriteFile(sub_ + name, bytes); }
  std::string Path(const std::string& name) const { return dir_.Path(sub_ + name); }

  // Takes the options by value and completes their paths, so a test sets only what it is about.
  // The writers must already be in ranking order; nothing here sorts them.
  Outcome Run(const std::vector<WriterEntry>& writers, const LocalRoster& roster,
              const std::vector<std::string>& hidden, RankingOptions options) {
    // Only an empty MecFile is filled in, which lets a test aim the bulletin at a directory that
    // does not exist. The closing slash is needed because "VUNO.MEC" is appended to the prefix as
    // it stands.
    if (options.MecFile.empty()) options.MecFile = Path("mec/");
    options.frame_prefix = Path("");
    dir_.MakeDir(sub_ + "mec");
    Outcome outcome;
    {
      // WriteRanking leaves the list open, so the file object lives only in this block and is gone
      // before ReadFile below; read earlier, the file could lack lines still buffered. Tests that
      // call Run twice in one directory need kCreate to start the list afresh.
      auto user_list = platform::OutputFile::Open(Path("user.lst"), platform::OutputFile::Mode::kCreate);
      EXPECT_NE(user_list, nullptr);
      // Run returns a value, and ASSERT_NE works only in functions returning void, hence the
      // EXPECT followed by an explicit return.
      if (user_list == nullptr) return outcome;
      ::vuno::testing::FixedClock clock = MarchClock();
      outcome.result = WriteRanking(writers, roster, hidden, options, messages::kCatalogueEn, *user_list, clock);
    }
    outcome.user_list = dir_.ReadFile(sub_ + "user.lst");
    // Reads whatever bulletin is there, even one an earlier run or the test itself put in this
    // directory.
    if (dir_.Exists(sub_ + "mec/VUNO.MEC")) outcome.bulletin = dir_.ReadFile(sub_ + "mec/VUNO.MEC");
    return outcome;
  }

  // MecFile stays empty for Run to fill in, and MecBestCount keeps its default of 15.
  static RankingOptions WithBulletin() {
    RankingOptions options;
    options.MecFileGiven = true;
    return options;
  }

  ::vuno::testing::TempDir dir_;
  // Empty, or a subdirectory with its closing slash; empty means the test directory itself.
  std::string sub_;
};

TEST_F(WriteRankingTest, ListsTheShownWriters) {
  struct Case {
    const char* label;
    std::vector<WriterEntry> writers;
    std::vector<std::string> roster;
    std::vector<std::string> hidden;
    int64_t best_count;
    std::string user_list;
  };
  // The prefix rule runs one way: "John" begins the roster's "John Smith" and is local, "John
  // Smith Jr" is longer and is not. Likewise the hidden "Bob Jones" hides "Bob" and "Bo" but not
  // "Bobby". Writers not shown use up no place: with places 2, 5, 6 and 9 shown and BestCount 3,
  // the list holds 2, 5 and 6, and only 9 is cut.
  const std::vector<Case> cases = {
      {"no writers", {}, {}, {}, 65535, ""},
      {"empty roster: every writer is local",
       {Entry("Anna", 5), Entry("Bob", 3)}, {}, {}, 65535, "  0005 => Anna\n  0003 => Bob\n"},
      {"only foreign writers", {Entry("Anna", 5), Entry("Bob", 3)}, {"Carl"}, {}, 65535, ""},
      {"a roster name that begins with the writer's name makes it local",
       {Entry("John Smith Jr", 9), Entry("John", 4)}, {"John Smith"}, {}, 65535, "  0004 => John\n"},
      {"roster names match case-sensitively", {Entry("John", 4)}, {"john"}, {}, 65535, ""},
      {"hidden top writer", {Entry("Anna", 5), Entry("Bob", 3)}, {}, {"Anna"}, 65535, "  0003 => Bob\n"},
      {"a hidden name hides every writer it begins with",
       {Entry("Bob", 5), Entry("Bo", 3), Entry("Bobby", 2)}, {}, {"Bob Jones"}, 65535, "  0002 => Bobby\n"},
      {"a hidden writer who is not local",
       {Entry("Anna", 5), Entry("Bob", 3)}, {"Anna", "Bob"}, {"Bob"}, 65535, "  0005 => Anna\n"},
      {"counts are padded to four digits and never cut",
       {Entry("Big", 5000000000), Entry("Mid", 12345), Entry("Small", 12)}, {}, {}, 65535,
       "  5000000000 => Big\n  12345 => Mid\n  0012 => Small\n"},
      {"N=10, BestCount 3, shown at places 2, 5, 6 and 9", Places(10), PlaceNames({2, 5, 6, 9}), {}, 3,
       PlaceLines({2, 5, 6})},
      {"N=10, BestCount 9, place 3 hidden", Places(10), {}, {Place(3)}, 9,
       PlaceLines({1, 2, 4, 5, 6, 7, 8, 9, 10})},
      {"N=4, BestCount 3, only place 4 shown",
       Places(4), PlaceNames({4}), {}, 3, PlaceLines({4})},
      {"N=10, BestCount 3, only two shown", Places(10), PlaceNames({7, 10}), {}, 3, PlaceLines({7, 10})},
      {"BestCount N-1 with everyone shown", Places(10), {}, {}, 9, PlaceLines({1, 2, 3, 4, 5, 6, 7, 8, 9})},
      {"BestCount 1", Places(10), PlaceNames({3, 4}), {}, 1, PlaceLines({3})},
      {"BestCount above N", Places(10), PlaceNames({1, 10}), {}, 65535, PlaceLines({1, 10})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RankingOptions options;
    options.BestCount = c.best_count;
    const Outcome outcome = Run(c.writers, Roster(c.roster), c.hidden, options);
    EXPECT_EQ(outcome.result.status, Status::kWritten);
    EXPECT_EQ(outcome.user_list, c.user_list);
    EXPECT_FALSE(outcome.bulletin.has_value());
  }
}

// The expected line of one rank. Rank 1 ignores `colour`, so callers may pass "" for it; it alone
// has a blank line before it and [steady] after the name.
std::string BulletinLine(int rank, const char* colour, uint64_t count, const std::string& name) {
  std::string digits = std::to_string(count);
  // The size check keeps 4 - size from wrapping around on longer counts: 7 becomes "0007", 12345
  // stays as it is.
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  if (rank == 1) {
    return "\n" + kIndent + "[red blink]" + digits + "[white] => [red blink]" + name + "[steady]\n";
  }
  return kIndent + "[" + colour + "]" + digits + "[white] => [" + colour + "]" + name + "\n";
}

// The colour bands: ranks 1 to 3 have their own, 4 and 5 share one, 6 to 10 the next, and 11
// onwards are grey. The value for rank 1 is not used by BulletinLine.
const char* Colour(int rank) {
  if (rank == 1) return "red blink";
  if (rank == 2) return "green";
  if (rank == 3) return "cyan";
  if (rank <= 5) return "lightblue";
  if (rank <= 10) return "blue";
  return "grey";
}

// Counts run from 49 down to 30, and twenty writers pass the default bulletin limit of 15 by five.
// "Writer 1" begins "Writer 10", which does no harm while roster and hidden names are empty.
std::vector<WriterEntry> TwentyWriters() {
  std::vector<WriterEntry> writers;
  for (int i = 1; i <= 20; ++i) writers.push_back(Entry("Writer " + std::to_string(i), static_cast<uint64_t>(50 - i)));
  return writers;
}

TEST_F(WriteRankingTest, BulletinShowsFifteenRanksInTheirColours) {
  WriteFile("top.mec", "[cls]Top\r\n");
  WriteFile("bottom.mec", "Bottom\r\n[pause]");
  const Outcome outcome = Run(TwentyWriters(), LocalRoster(), {}, WithBulletin());
  EXPECT_EQ(outcome.result.status, Status::kWritten);
  EXPECT_EQ(outcome.result.bulletin_path, Path("mec/VUNO.MEC"));
  // `listed` counts the lines of USER.LST, not the 15 ranks of the bulletin.
  EXPECT_EQ(outcome.result.listed, 20u);

  std::string list;
  std::string bulletin = "[cls]Top\r\n" + kHeading;
  for (int rank = 1; rank <= 20; ++rank) {
    const std::string name = "Writer " + std::to_string(rank);
    list += "  00" + std::to_string(50 - rank) + " => " + name + "\n";
    // Ranks 16 to 20 go to the list alone; MecBestCount limits the bulletin and leaves USER.LST
    // untouched.
    if (rank <= 15) bulletin += BulletinLine(rank, Colour(rank), static_cast<uint64_t>(50 - rank), name);
  }
  bulletin += "Bottom\r\n[pause]";
  EXPECT_EQ(outcome.user_list, list);
  EXPECT_EQ(outcome.bulletin, bulletin);
}

TEST_F(WriteRankingTest, BulletinFramesAndLimits) {
  struct Case {
    const char* label;
    std::optional<std::string> top;
    std::optional<std::string> bottom;
    int64_t mec_best_count;
    std::string bulletin;
  };
  const std::string first = BulletinLine(1, "", 9, "Anna");
  const std::string second = BulletinLine(2, "green", 7, "Bob");
  const std::string third = BulletinLine(3, "cyan", 3, "Carl");
  // The explicit lengths keep the zero bytes in the last case; built from a plain literal, the
  // string would end at the first one.
  const std::vector<Case> cases = {
      {"both frames", "TOP\n", "BOTTOM\n", 15, "TOP\n" + kHeading + first + second + third + "BOTTOM\n"},
      {"MecBestCount 1: the heading and rank 1 only", "T", "B", 1, "T" + kHeading + first + "B"},
      {"MecBestCount 2", "", "", 2, kHeading + first + second},
      {"top.mec missing", std::nullopt, "B\x1A", 15, kHeading + first + second + third + "B\x1A"},
      {"bottom.mec missing", "T", std::nullopt, 15, "T" + kHeading + first + second + third},
      {"frames copied byte for byte", std::string("\x00\xFF\r\n\r", 5), std::string("\x1A\n\x00", 3), 15,
       std::string("\x00\xFF\r\n\r", 5) + kHeading + first + second + third + std::string("\x1A\n\x00", 3)},
  };
  const std::vector<WriterEntry> writers = {Entry("Anna", 9), Entry("Bob", 7), Entry("Carl", 3)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    UseSubdir(c.label);
    // A nullopt leaves the file missing while "" creates an empty one; either way the frame adds
    // no bytes to the bulletin.
    if (c.top) WriteFile("top.mec", *c.top);
    if (c.bottom) WriteFile("bottom.mec", *c.bottom);
    RankingOptions options = WithBulletin();
    options.MecBestCount = c.mec_best_count;
    const Outcome outcome = Run(writers, LocalRoster(), {}, options);
    // The same three lines in every case, even when MecBestCount is 1.
    EXPECT_EQ(outcome.user_list, "  0009 => Anna\n  0007 => Bob\n  0003 => Carl\n");
    EXPECT_EQ(outcome.bulletin, c.bulletin);
  }
}

// Bob, second in the input, gets the blinking line and the blank line of rank 1, so ranks are
// counted over shown writers.
TEST_F(WriteRankingTest, HiddenTopWriterLeavesRankOneToTheNext) {
  const Outcome outcome = Run({Entry("Anna", 9), Entry("Bob", 7), Entry("Carl", 3)}, LocalRoster(), {"Anna"},
                              WithBulletin());
  EXPECT_EQ(outcome.user_list, "  0007 => Bob\n  0003 => Carl\n");
  EXPECT_EQ(outcome.bulletin, kHeading + BulletinLine(1, "", 7, "Bob") + BulletinLine(2, "green", 3, "Carl"));
}

TEST_F(WriteRankingTest, NoBulletinWithoutMecFileOrWithoutShownWriter) {
  // Planted so that a run which wrongly opens the bulletin is noticed: creating it would replace
  // these bytes.
  WriteFile("mec/VUNO.MEC", "earlier run");
  const std::vector<WriterEntry> writers = {Entry("Anna", 9)};
  {
    SCOPED_TRACE("no MecFile line");
    const Outcome outcome = Run(writers, LocalRoster(), {}, RankingOptions());
    EXPECT_EQ(outcome.user_list, "  0009 => Anna\n");
    EXPECT_EQ(outcome.result.bulletin_path, "");
    EXPECT_EQ(outcome.bulletin, "earlier run");
  }
  {
    SCOPED_TRACE("nobody shown");
    // With only "Bob" in the roster, Anna is foreign. The bulletin is created at the first shown
    // writer, so here it is never opened.
    const Outcome outcome = Run(writers, Roster({"Bob"}), {}, WithBulletin());
    EXPECT_EQ(outcome.user_list, "");
    EXPECT_EQ(outcome.result.status, Status::kWritten);
    EXPECT_EQ(outcome.bulletin, "earlier run");
  }
}

TEST_F(WriteRankingTest, BulletinThatCannotBeCreatedStopsAfterTheFirstLine) {
  RankingOptions options = WithBulletin();
  // Not empty, so Run keeps it; as the directory is not there, creating the bulletin fails.
  options.MecFile = Path("no such dir/");
  const Outcome outcome = Run({Entry("Anna", 9), Entry("Bob", 7)}, LocalRoster(), {}, options);
  EXPECT_EQ(outcome.result.status, Status::kBulletinNotCreated);
  EXPECT_EQ(outcome.result.bulletin_path, Path("no such dir/VUNO.MEC"));
  // Anna's line is written before the bulletin is tried, and Bob is no longer reached.
  EXPECT_EQ(outcome.user_list, "  0009 => Anna\n");
}

TEST_F(WriteRankingTest, NamesAreEscapedInTheOutputsAndMatchedAsRead) {
  // Bytes 01, 7F, CR, LF and 1B each become one '?', while 94 stays because it is not treated as a
  // control byte. In the bulletin only '[' is doubled, not ']'.
  const std::string raw = "Evil\x01[red]\x7F]\r\n\x1B\x94";
  const std::string listed = "Evil?[red]?]???\x94";
  const std::string mecca = "Evil?[[red]?]???\x94";
  struct Case {
    const char* label;
    std::vector<std::string> roster;
    bool shown;
  };
  // Matching uses the bytes as read and escaping comes afterwards, so a roster holding the '?'
  // form does not match the writer.
  const std::vector<Case> cases = {
      {"roster holds the name as read", {raw}, true},
      {"roster holds the escaped name", {listed}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Outcome outcome = Run({Entry(raw, 9)}, Roster(c.roster), {}, WithBulletin());
    // Only the list is checked here: the first case's bulletin still lies in the same directory
    // and would be read back.
    if (!c.shown) {
      EXPECT_EQ(outcome.user_list, "");
      continue;
    }
    EXPECT_EQ(outcome.user_list, "  0009 => " + listed + "\n");
    EXPECT_EQ(outcome.bulletin, kHeading + BulletinLine(1, "", 9, mecca));
  }
  {
    SCOPED_TRACE("hidden name as read");
    const Outcome outcome = Run({Entry(raw, 9)}, LocalRoster(), {raw}, RankingOptions());
    EXPECT_EQ(outcome.user_list, "");
  }
}

TEST_F(WriteRankingTest, LargeBoardListsExactlyTheShownWriters) {
  // 100,000 writers against 100,000 users and 10,000 hidden names: every writer with an
  // even number is a user (under a longer roster name), every tenth is hidden.
  std::vector<WriterEntry> writers;
  std::vector<std::string> users;
  std::vector<std::string> hidden;
  for (int i = 0; i < 100000; ++i) {
    std::string digits = std::to_string(i);
    // Six digits keep names from beginning one another. Unpadded, "Writer 1" would begin "Writer
    // 10 of the board" and become local although odd.
    digits.insert(0, 6 - digits.size(), '0');
    const std::string name = "Writer " + digits;
    writers.push_back(Entry(name, static_cast<uint64_t>(200000 - i)));
    // The longer roster name makes the match go through the prefix rule rather than equality. The
    // guests only fill the roster up to 100,000 names.
    if (i % 2 == 0) users.push_back(name + " of the board");
    else users.push_back("Guest " + std::to_string(i));
    if (i % 10 == 0) hidden.push_back(name);
  }
  const Outcome outcome = Run(writers, Roster(users), hidden, RankingOptions());
  // 50,000 even writers less the 10,000 multiples of ten, which are all even. This stays under the
  // default BestCount of 65535, so nothing is cut.
  EXPECT_EQ(outcome.result.listed, 40000u);
  // Each of these lines is 26 bytes, so 52 covers two. Writer 000000 is hidden, which makes 000002
  // the first, with 200000 - 2 messages.
  EXPECT_EQ(outcome.user_list.substr(0, 52), "  199998 => Writer 000002\n  199996 => Writer 000004\n");
}

}  // namespace
}  // namespace vuno::reports
