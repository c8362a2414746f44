/*
 * Checks the builder's CRC and dates against fixed values, then builds a base with deleted,
 * missing and regrown messages and reads it back through ReadJam and JamProblems. The last test
 * goes the other way: it damages copies of a sound base, one way at a time, and expects the
 * checker to object. The reader and checker are thus tested here along with the builder.
 */
#include "testing/jam_builder.h"

#include <gtest/gtest.h>

#include <functional>

#include "testing/jam_reader.h"

namespace vuno::testing {
namespace {

TEST(JamBuilder, CrcAndDatesAsTheFormatGivesThem) {
  EXPECT_EQ(JamCrc("all", false), 0xC4E78E22u);
  EXPECT_EQ(JamCrc("ALL", true), 0xC4E78E22u);
  EXPECT_EQ(JamCrc("", false), 0xFFFFFFFFu);
  EXPECT_EQ(JamDate(1970, 1, 1, 0, 0, 0), 0u);
  EXPECT_EQ(JamDate(1980, 1, 1, 0, 0, 0), 315532800u);
  // 1 March of a leap year, so the leap day of 2000 must be counted as well as those of earlier
  // years.
  EXPECT_EQ(JamDate(2000, 3, 1, 12, 30, 15), 951913815u);
}

TEST(JamBuilder, BuildsABaseItsReaderFindsSound) {
  JamBuilder builder;
  // The five entries take the numbers 40 to 44. The gap holds 43, so Carl has 44, and the 0 given
  // to Regrow means Anna.
  builder.SetBaseMessageNumber(40)
      .Add(JamEchoMessage("Anna", JamDate(1995, 3, 1, 0, 0, 0)))
      .AddDeleted(JamEchoMessage("Gone", JamDate(1995, 3, 2, 0, 0, 0)))
      .Add(JamEchoMessage("Bob", JamDate(1995, 3, 3, 0, 0, 0)))
      .AddGap()
      .Add(JamEchoMessage("Carl", JamDate(1995, 3, 4, 0, 0, 0)))
      .Regrow(0, {jam_id::kPath, 0, "2:9999/9999"});
  const JamBase base = builder.Build();
  EXPECT_TRUE(JamProblems(base.jhr, base.jdt, base.jdx).empty());
  const JamRead read = ReadJam(base.jhr, base.jdt, base.jdx);
  EXPECT_EQ(read.fixed.active, 3u);
  EXPECT_EQ(read.fixed.base_number, 40u);
  ASSERT_EQ(read.headers.size(), 5u);  // the grown header twice
  ASSERT_EQ(read.index.size(), 5u);
  EXPECT_TRUE(read.index[1].blank());
  EXPECT_TRUE(read.index[3].blank());
  const auto indexed = read.Indexed();
  ASSERT_EQ(indexed.size(), 3u);
  EXPECT_EQ(indexed[0].Subfield(jam_id::kSenderName), "Anna");
  EXPECT_EQ(indexed[0].Subfield(jam_id::kPath), "2:9999/9999");
  EXPECT_EQ(indexed[0].message_number, 40u);
  EXPECT_EQ(indexed[2].message_number, 44u);
  EXPECT_EQ(indexed[1].text, "Hello\r");
  const auto live = read.Live();
  ASSERT_EQ(live.size(), 3u);
  EXPECT_EQ(live[2].Subfield(jam_id::kSenderName), "Anna");  // the grown copy is last in the file
}

TEST(JamBuilder, CheckerNamesEachBreak) {
  const JamBase sound = JamBuilder().Add(JamEchoMessage("Anna", 1)).Add(JamEchoMessage("Bob", 2)).Build();
  // In the index, 8 is the second record's receiver CRC and 12 its header offset. In a header, 8
  // is the subfield length, 48 the message number and 55 the top byte of the attribute word at 52,
  // where 0x81 adds the deleted bit to the echo type.
  struct Case {
    const char* name;
    std::function<void(JamBase&)> damage;
  } cases[] = {
      {"fixed signature", [](JamBase& b) { PatchByte(b.jhr, 0, 'X'); }},
      {"short fixed header", [](JamBase& b) { Cut(b.jhr, 1000); }},
      {"header cut", [](JamBase& b) { Cut(b.jhr, b.jhr.size() - 3); }},
      {"header signature", [&](JamBase& b) { PatchByte(b.jhr, sound.header_offsets[1], 'X'); }},
      {"subfields longer", [&](JamBase& b) { PatchLe32(b.jhr, sound.header_offsets[0] + 8, 999); }},
      {"index size", [](JamBase& b) { b.jdx.push_back(0); }},
      {"index points nowhere", [](JamBase& b) { PatchLe32(b.jdx, 12, 1030); }},
      {"receiver CRC", [](JamBase& b) { PatchLe32(b.jdx, 8, 5); }},
      {"message number", [&](JamBase& b) { PatchLe32(b.jhr, sound.header_offsets[1] + 48, 7); }},
      {"text outside", [](JamBase& b) { Cut(b.jdt, 3); }},
      {"deleted but indexed", [&](JamBase& b) { PatchByte(b.jhr, sound.header_offsets[0] + 55, 0x81); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy each time keeps one case's damage out of the next.
    JamBase b = sound;
    c.damage(b);
    EXPECT_FALSE(JamProblems(b.jhr, b.jdt, b.jdx).empty());
  }
}

}  // namespace
}  // namespace vuno::testing
