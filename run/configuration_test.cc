/*
 * Sends configuration text from memory through ReadConfiguration and checks the Settings that come
 * out. Read starts from fresh Settings on each call, so what a case does not set shows its
 * default, and no case can affect the next. The threaded profile is used unless a test passes the
 * sequential one to show where the two differ. Offsets and lengths in the expectations are counted
 * in bytes of the input, so editing an input string usually means counting again.
 */
#include "run/configuration.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/packed_stamp.h"

namespace vuno::run {
namespace {

// The bytes are copied into the source, and only the Settings leave the function, so a temporary
// string may be passed.
Settings Read(std::string_view file, const BuildProfile& profile = kThreadedProfile) {
  MemoryByteSource source(std::vector<unsigned char>(file.begin(), file.end()));
  TextReader reader(source);
  Settings settings;
  ReadConfiguration(reader, profile, settings);
  return settings;
}

TEST(Configuration, DefaultsWithoutLines) {
  const Settings s = Read("");
  EXPECT_FALSE(s.SetAuto);
  EXPECT_EQ(s.Address, "0:0/0.0");
  EXPECT_EQ(s.LogFile, "VUNO.LOG");
  EXPECT_EQ(s.MecBestCount, 15);
  EXPECT_EQ(s.BestCount, 65535);
  EXPECT_EQ(s.StartLog, 0);
  // Checks the six last-run defaults at once through the stamp they pack into; a change to one of
  // them shows up here.
  EXPECT_EQ(PackLastRun(s.LastDay, s.LastMon, s.LastYea, s.LastHou, s.LastMin, s.LastSec), 0x0021BF7Du);
}

TEST(Configuration, StartLogIsTheFileOffsetOfTheNextLine) {
  const std::string file = "SetAuto\r\nStartLog\r\nLastDay 05\r\nLastMon 03\r\nLastYea 95\r\n"
                           "LastHou 14\r\nLastMin 07\r\nLastSec 02\r\n";
  const Settings s = Read(file);
  EXPECT_TRUE(s.SetAuto);
  // Nine bytes for "SetAuto" with CR LF and ten for "StartLog" with CR LF.
  EXPECT_EQ(s.StartLog, 19);
  // Checks the number 19 against the input itself, apart from what the reader reports.
  EXPECT_EQ(file.substr(19, 7), "LastDay");
  EXPECT_EQ(s.LastDay, 5);
  EXPECT_EQ(s.LastSec, 2);
  // The same file whose last line has no line end: that line is not acted on.
  const Settings cut = Read(file.substr(0, file.size() - 2));
  EXPECT_EQ(cut.LastMin, 7);
  // 29 is the default, not a value from the file: the line still holds its 02 but lost its CR LF.
  EXPECT_EQ(cut.LastSec, 29);
}

// Each row is one small file and a condition on its result. The two rows on long lines rest on
// pieces of 254 characters. After 254 x's, SetAuto begins a new piece and so stands at column 0.
// "MaxUser " with 246 a's also fills 254; its last character is taken for the line end, which
// leaves 245 a's, and NoTone is matched as a line of its own. In the NUL row the line ends after
// "ab", so the b is dropped in the same way.
TEST(Configuration, KeyLines) {
  struct Case {
    const char* name;
    // A std::string with an explicit length can carry the NUL of one row, which a plain literal
    // would be cut at.
    std::string line;
    // A predicate rather than an expected value, because the rows look at different fields and
    // some at two together.
    std::function<bool(const Settings&)> holds;
  } cases[] = {
      {"lower-case key", "setauto\n", [](const Settings& s) { return !s.SetAuto; }},
      {"indented key", " SetAuto\n", [](const Settings& s) { return !s.SetAuto; }},
      {"text after a flag", "NoToneplease\n", [](const Settings& s) { return s.NoTone; }},
      {"StopOnError", "StopOnError yes\n", [](const Settings& s) { return s.StopOnError; }},
      {"blank in a value dropped", "MaxUser /bbs/my board/\n",
       [](const Settings& s) { return s.MaxUser == "/bbs/myboard/"; }},
      {"key needing a blank without one", "MaxUser\n", [](const Settings& s) { return s.MaxUser.empty(); }},
      {"tab kept in a value", "LogFile a\tb\n", [](const Settings& s) { return s.LogFile == "a\tb"; }},
      {"empty address", "Address \n", [](const Settings& s) { return s.Address.empty(); }},
      {"MecFile without value", "MecFile\n",
       [](const Settings& s) { return s.MecFileGiven && s.MecFile.empty(); }},
      {"MecFile with value", "MecFile /bbs/misc/\n",
       [](const Settings& s) { return s.MecFileGiven && s.MecFile == "/bbs/misc/"; }},
      {"MecBestCount 0 ignored", "MecBestCount 0\n", [](const Settings& s) { return s.MecBestCount == 15; }},
      {"MecBestCount 16 ignored", "MecBestCount 16\n", [](const Settings& s) { return s.MecBestCount == 15; }},
      {"MecBestCount 7", "MecBestCount 7\n", [](const Settings& s) { return s.MecBestCount == 7; }},
      {"BestCount above 65535 ignored", "BestCount 65536\n", [](const Settings& s) { return s.BestCount == 65535; }},
      {"BestCount 40000", "BestCount 40000\n", [](const Settings& s) { return s.BestCount == 40000; }},
      {"BestCount huge ignored", "BestCount 99999999999999999999999\n",
       [](const Settings& s) { return s.BestCount == 65535; }},
      {"LastMon 13 kept", "LastMon 13\n", [](const Settings& s) { return s.LastMon == 13; }},
      {"LastDay empty is 0", "LastDay \n", [](const Settings& s) { return s.LastDay == 0; }},
      {"LastHou negative", "LastHou  -3x\n", [](const Settings& s) { return s.LastHou == -3; }},
      {"hidden name underscores", "NoDispUser John_Smith\n",
       [](const Settings& s) { return s.HiddenNames == std::vector<std::string>{"John Smith"}; }},
      {"hidden name loses high bytes and blanks", "NoDispUser J\x94rg O'Neil-X.\n",
       [](const Settings& s) { return s.HiddenNames == std::vector<std::string>{"JrgO'Neil-X."}; }},
      {"hidden name empty", "NoDispUser \n",
       [](const Settings& s) { return s.HiddenNames == std::vector<std::string>{""}; }},
      {"long line acted on in pieces", std::string(254, 'x') + "SetAuto\n",
       [](const Settings& s) { return s.SetAuto; }},
      {"second piece is a line of its own", "MaxUser " + std::string(246, 'a') + "NoTone\n",
       [](const Settings& s) { return s.NoTone && s.MaxUser == std::string(245, 'a'); }},
      {"value cut by a NUL", std::string("LogFile ab\0cd\n", 14),
       [](const Settings& s) { return s.LogFile == "a"; }},
      {"last line wins", "LogFile one\nLogFile two\n", [](const Settings& s) { return s.LogFile == "two"; }},
      {"no web reports without their keys", "LogFile x\n",
       [](const Settings& s) { return !s.HtmlFile && !s.JsonFile && !s.BoardName && !s.AddressGiven; }},
      {"HtmlFile like LogFile", "HtmlFile /var/www/my stats.html\n",
       [](const Settings& s) { return s.HtmlFile == "/var/www/mystats.html"; }},
      {"JsonFile with an empty name", "JsonFile \n", [](const Settings& s) { return s.JsonFile == ""; }},
      {"JsonFile needs its blank", "JsonFile\n", [](const Settings& s) { return !s.JsonFile; }},
      {"Charset in any case", "Charset latin-1\n",
       [](const Settings& s) { return s.Charset == reports::Charset::kLatin1; }},
      {"Charset unknown keeps the one before", "Charset UTF-8\nCharset KOI8-R\n",
       [](const Settings& s) { return s.Charset == reports::Charset::kUtf8; }},
      {"Charset default", "", [](const Settings& s) { return s.Charset == reports::Charset::kCp437 && !s.CharsetGiven; }},
      {"Charset CP437 given", "Charset CP437\n", [](const Settings& s) { return s.CharsetGiven; }},
      {"Charset unknown is no Charset line", "Charset KOI8-R\n", [](const Settings& s) { return !s.CharsetGiven; }},
      {"no MergeNameCase without its line", "SetAuto\n", [](const Settings& s) { return !s.MergeNameCase; }},
      {"MergeNameCase like SetAuto", "MergeNameCase yes\n", [](const Settings& s) { return s.MergeNameCase; }},
      {"MergeNameCase in lower case", "mergenamecase\n", [](const Settings& s) { return !s.MergeNameCase; }},
      {"BoardName keeps inner blanks", "BoardName   The  Dark Side \n",
       [](const Settings& s) { return s.BoardName == "The  Dark Side"; }},
      {"Address given", "Address 2:240/1\n", [](const Settings& s) { return s.AddressGiven; }},
  };
  for (const Case& c : cases) {
    // A failed predicate shows no values, so the row's name is what identifies it.
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.holds(Read(c.line)));
  }
}

TEST(Configuration, SingleTaskingRules) {
  // The same lines go through both profiles. 40000 is accepted only by the threaded one, and the
  // 32767x line after it ends in 32767 for both.
  const std::string file = "Address 2:240/1\nEchoArea /fido/stats\nBestCount 40000\nBestCount 32767x\n"
                           "NoDispUser O'Neil-Jr_2\n";
  const Settings threaded = Read(file, kThreadedProfile);
  EXPECT_EQ(threaded.Address, "2:240/1");
  EXPECT_EQ(threaded.EchoArea, "/fido/stats");
  // The later line replaces 40000, and the x behind the digits is ignored.
  EXPECT_EQ(threaded.BestCount, 32767);
  EXPECT_EQ(threaded.HiddenNames[0], "O'Neil-Jr 2");
  // Here 40000 comes last, so a result of 32767 proves that it was passed over, not overwritten by
  // a later line.
  const Settings single = Read(file + "BestCount 40000\n", kSequentialProfile);
  // The default address: the line was recognised but its value not stored.
  EXPECT_EQ(single.Address, "0:0/0.0");
  EXPECT_TRUE(single.EchoArea.empty());
  EXPECT_EQ(single.BestCount, 32767);
  // Apostrophe and hyphen go, while the underscore turns into a blank as in the threaded result.
  EXPECT_EQ(single.HiddenNames[0], "ONeilJr 2");
}

TEST(Configuration, HiddenNameLimits) {
  std::string file;
  // The number in each name tells which names were kept once the limit cuts in.
  for (int i = 0; i < 10000; ++i) file += "NoDispUser Name" + std::to_string(i) + "\n";
  EXPECT_EQ(Read(file, kThreadedProfile).HiddenNames.size(), 10000u);
  const Settings single = Read(file, kSequentialProfile);
  // ASSERT stops the test here, as the next line would index past the end of a shorter list.
  ASSERT_EQ(single.HiddenNames.size(), 20u);
  // The last name kept is the twentieth read, so the limit drops later names and not earlier ones.
  EXPECT_EQ(single.HiddenNames[19], "Name19");
}

// Only the three bytes of a UTF-8 byte-order mark, only before the first line; the
// StartLog position still counts them.
TEST(Configuration, ByteOrderMarkBeforeTheFirstLineIsPassedOver) {
  const Settings s = Read("\xEF\xBB\xBFSetAuto\nStartLog\nLastDay 05\n");
  EXPECT_TRUE(s.SetAuto);
  // Three bytes of the mark, eight of the SetAuto line and nine of the StartLog line. Without the
  // mark's bytes the offset would not fit the file when the last-run block is written.
  EXPECT_EQ(s.StartLog, 20);
  EXPECT_EQ(s.LastDay, 5);
  // Two of the three bytes are no mark; they stay in front of the key, which is then not at column
  // 0.
  EXPECT_FALSE(Read("\xEF\xBBSetAuto\n").SetAuto);
  EXPECT_FALSE(Read("NoTone\n\xEF\xBB\xBFSetAuto\n").SetAuto);
  // One mark is passed over, so the second one still hides the key.
  EXPECT_FALSE(Read("\xEF\xBB\xBF\xEF\xBB\xBFSetAuto\n").SetAuto);
}

// 1980 is the first number taken as a full year, so 1979 stays 1979 while 1980 becomes 80. The
// last row is still too large after 1900 is taken off and ends at the top of 32 bits.
TEST(Configuration, LastYeaOf1980OrMoreIsTheYearItself) {
  const struct {
    const char* text;
    int32_t years_since_1900;
  } cases[] = {{"95", 95}, {"126", 126}, {"1979", 1979}, {"1980", 80}, {"2026", 126}, {"1995", 95},
               {"99999999999", 2147483647}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Read(std::string("LastYea ") + c.text + "\n").LastYea, c.years_since_1900);
  }
}

}  // namespace
}  // namespace vuno::run
