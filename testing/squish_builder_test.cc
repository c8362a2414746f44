// Pins the builder's bytes to known hashes, stored dates and the field offsets of a Squish base.
#include "testing/squish_builder.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "testing/squish_layout.h"

namespace vuno::testing {
namespace {

namespace sq = squish;

// "All" folds to 0x61, then 0x67C, then 0x682C, so it never reaches the top nibble. "Scott Dudley"
// is long enough to set that nibble, which makes it the case that pins the fold by OR.
TEST(SquishHash, AllIs682CEmptyIsZeroAndAFullNameIs67BBFBE9) {
  struct Case {
    const char* name;
    uint32_t hash;
  } cases[] = {{"All", 0x0000682C}, {"ALL", 0x0000682C}, {"", 0}, {"Scott Dudley", 0x67BBFBE9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sq::SquishHash(c.name), c.hash);
  }
}

TEST(SquishHash, FoldsOnlyAsciiCapitalsAndStopsAtNul) {
  // The explicit length 7 keeps the NUL and "xyz" inside the view. Built from the pointer alone,
  // the view would end at the NUL and the stop inside the hash would go untested.
  EXPECT_EQ(sq::SquishHash(std::string_view("All\0xyz", 7)), 0x0000682Cu);
  // 0x8E (A-umlaut in code page 437) is not folded; 0x8E + 0x20 would give another hash.
  EXPECT_NE(sq::SquishHash("\x8E"), sq::SquishHash("\xAE"));
  // Where char is signed, a sign-extended byte would enter the hash as 0xFFFFFF8E and could not
  // come out as 0x8E.
  EXPECT_EQ(sq::SquishHash("\x8E"), 0x8Eu);
}

TEST(StoredDate, NoonOfFirstSeptember1995Is211F0060) {
  // The date word is 15 << 9 | 9 << 5 | 1 = 0x1F21 and the time word is 12 << 11 = 0x6000, each
  // stored low byte first.
  EXPECT_EQ(StoredDate(1995, 9, 1, 12, 0, 0), (StoredStamp{0x21, 0x1F, 0x00, 0x60}));
  // Odd seconds are stored as the even second below.
  EXPECT_EQ(StoredDate(1980, 1, 1, 0, 0, 59), (StoredStamp{0x21, 0x00, 0x1D, 0x00}));
}

// With no frames the file is the 256-byte header alone, so end_frame equals the file size, the
// message chain links are 0 and the next UMSGID is 1.
TEST(SquishBuilder, EmptyBaseIsANewBase) {
  const SquishBase b = SquishBuilder().Build();
  ASSERT_EQ(b.sqd.size(), 256u);
  EXPECT_TRUE(b.sqi.empty());
  EXPECT_EQ(b.sqd[0], 0x00);
  EXPECT_EQ(b.sqd[1], 0x01);  // len 256
  EXPECT_EQ(ReadLe32(b.sqd, sq::kBaseUid), 1u);
  EXPECT_EQ(ReadLe32(b.sqd, sq::kBaseEndFrame), 256u);
  // The literal offset checks where sz_sqhdr lies without going through the layout constant, so a
  // wrong constant cannot hide here.
  EXPECT_EQ(b.sqd[130], 28);
  EXPECT_EQ(ReadLe32(b.sqd, sq::kBaseBeginFrame), 0u);
  EXPECT_EQ(ReadLe32(b.sqd, sq::kBaseLastFrame), 0u);
}

TEST(SquishBuilder, LaysOutTwoMessagesBackToBack) {
  // The control is 22 bytes (0x01 and 21 characters) and the text 3; the lengths and offsets
  // expected below rest on these sizes.
  SquishMessage first{.from = "Sysop", .to = "All", .subject = "Hello", .attr = sq::kAttrLocal,
                      .date_written = StoredDate(1995, 9, 1, 12, 0, 0),
                      .control = "\x01MSGID: 2:1/1 00000001", .text = "Hi\r"};
  SquishMessage second{.from = std::string(36, 'F'), .to = "Scott Dudley", .attr = sq::kAttrRead,
                       .text = "Text\r"};
  const SquishBase b = SquishBuilder().Add(first).Add(second).Build();

  // A message length is header + control + text: 263 here, 243 for the second. The frames
  // therefore start at 256 and 256 + 28 + 263 = 547, and the file ends at 547 + 28 + 243 = 818.
  const uint32_t m1 = 238 + 22 + 3;
  const uint32_t m2 = 238 + 0 + 5;
  ASSERT_EQ(b.message_frames, (std::vector<uint32_t>{256, 256 + 28 + m1}));
  const uint32_t f1 = 256, f2 = 256 + 28 + m1;
  EXPECT_EQ(b.sqd.size(), f2 + 28 + m2);
  EXPECT_EQ(ReadLe32(b.sqd, sq::kBaseNumMsg), 2u);
  EXPECT_EQ(ReadLe32(b.sqd, sq::kBaseHighMsg), 2u);
  EXPECT_EQ(ReadLe32(b.sqd, sq::kBaseUid), 3u);
  EXPECT_EQ(ReadLe32(b.sqd, sq::kBaseBeginFrame), f1);
  EXPECT_EQ(ReadLe32(b.sqd, sq::kBaseLastFrame), f2);
  EXPECT_EQ(ReadLe32(b.sqd, sq::kBaseEndFrame), b.sqd.size());

  // Frame identifier bytes on disk.
  EXPECT_EQ(b.sqd[f1], 0x53);
  EXPECT_EQ(b.sqd[f1 + 1], 0x44);
  EXPECT_EQ(b.sqd[f1 + 2], 0xAE);
  EXPECT_EQ(b.sqd[f1 + 3], 0xAF);
  EXPECT_EQ(ReadLe32(b.sqd, f1 + 4), f2);  // next
  EXPECT_EQ(ReadLe32(b.sqd, f1 + 8), 0u);  // prev
  // No extra room was asked for, so frame_length and msg_length must agree.
  EXPECT_EQ(ReadLe32(b.sqd, f1 + 12), m1);
  EXPECT_EQ(ReadLe32(b.sqd, f1 + 16), m1);
  EXPECT_EQ(ReadLe32(b.sqd, f1 + 20), 22u);
  EXPECT_EQ(ReadLe32(b.sqd, f2 + 4), 0u);
  EXPECT_EQ(ReadLe32(b.sqd, f2 + 8), f1);

  // The message header starts 28 bytes into the frame. The attribute given was 0x100, and the
  // builder's MSGUID bit makes it 0x20100.
  EXPECT_EQ(ReadLe32(b.sqd, f1 + 28), sq::kAttrLocal | sq::kAttrMsgUid);
  EXPECT_EQ(b.sqd[f1 + 68], 'A');  // to at frame offset 68
  EXPECT_EQ(b.sqd[f1 + 192], 0x21);  // date written at frame offset 192
  EXPECT_EQ(b.sqd[f1 + 195], 0x60);
  EXPECT_EQ(ReadLe32(b.sqd, f1 + 242), 1u);  // umsgid at frame offset 242
  EXPECT_EQ(ReadLe32(b.sqd, f2 + 242), 2u);
  EXPECT_EQ(b.sqd[f1 + 266], 0x01);  // control right after the 238-byte header
  EXPECT_EQ(b.sqd[f1 + 266 + 22], 'H');
  EXPECT_EQ(b.sqd[f2 + 32 + 35], 'F');  // a full 36-byte from-name, no NUL
  EXPECT_EQ(b.sqd[f2 + 68], 'S');  // the to field follows directly

  ASSERT_EQ(b.sqi.size(), 24u);
  EXPECT_EQ(ReadLe32(b.sqi, 0), f1);
  EXPECT_EQ(ReadLe32(b.sqi, 4), 1u);
  EXPECT_EQ(ReadLe32(b.sqi, 8), 0x0000682Cu);
  EXPECT_EQ(ReadLe32(b.sqi, 12), f2);
  EXPECT_EQ(ReadLe32(b.sqi, 16), 2u);
  // The hash fills the low 31 bits, so the read bit can be OR-ed into bit 31 without losing any of
  // it.
  EXPECT_EQ(ReadLe32(b.sqi, 20), 0x67BBFBE9u | 0x80000000u);  // read bit
}

TEST(SquishBuilder, FreeFramesFormTheirOwnChain) {
  const SquishBase b = SquishBuilder()
                           .AddFree(100)
                           .Add(SquishMessage{.to = "All", .text = "x"})
                           .AddFree(50, "old")
                           .Build();
  ASSERT_EQ(b.free_frames.size(), 2u);
  const uint32_t a = b.free_frames[0], c = b.free_frames[1];
  EXPECT_EQ(a, 256u);
  EXPECT_EQ(b.message_frames[0], 256u + 128);
  // The first free frame takes 28 + 100 bytes, so the message lies at 384. Its length is 238 + 0 +
  // 1 = 239, which puts the second free frame at 651.
  EXPECT_EQ(c, 256u + 128 + 28 + 239);
  EXPECT_EQ(ReadLe32(b.sqd, sq::kBaseFreeFrame), a);
  EXPECT_EQ(ReadLe32(b.sqd, sq::kBaseLastFreeFrame), c);
  // The free frames link straight to each other although a message frame lies between them in the
  // file.
  EXPECT_EQ(ReadLe32(b.sqd, a + 4), c);
  EXPECT_EQ(ReadLe32(b.sqd, c + 8), a);
  EXPECT_EQ(ReadLe32(b.sqd, a + 12), 100u);
  EXPECT_EQ(ReadLe32(b.sqd, a + 16), 0u);
  EXPECT_EQ(b.sqd[a + 24], 1);  // frame type free
  EXPECT_EQ(b.sqd[c + 28], 'o');
  EXPECT_EQ(b.sqd.size(), c + 28 + 50);
}

TEST(SquishBuilder, PhysicalOrderCanDifferFromChainOrder) {
  const SquishBase b = SquishBuilder()
                           .Add(SquishMessage{.text = "one"})
                           .Add(SquishMessage{.text = "two"})
                           .SetPhysicalOrder({1, 0})
                           .Build();
  // Message 2 comes first in the file and takes 28 + 238 + 3 bytes, so message 1 lies at 525.
  // message_frames keeps chain order, hence index 1 for offset 256.
  EXPECT_EQ(b.message_frames[1], 256u);
  EXPECT_EQ(ReadLe32(b.sqd, sq::kBaseBeginFrame), b.message_frames[0]);
  EXPECT_EQ(ReadLe32(b.sqd, 256 + 8), b.message_frames[0]);  // prev of message 2
}

TEST(SquishBuilder, UmsgidsAndOptions) {
  const SquishBase b = SquishBuilder()
                           .SetFirstUmsgid(10)
                           .Add(SquishMessage{})
                           .Add(SquishMessage{.umsgid = 20})
                           .Add(SquishMessage{})
                           .SetMsgUid(false)
                           .SetBlankIndexRecords(2)
                           .Build();
  // Automatic numbering goes on from an explicit UMSGID: the messages get 10, 20 and 21, so uid is
  // 22.
  EXPECT_EQ(ReadLe32(b.sqd, sq::kBaseUid), 22u);
  EXPECT_EQ(ReadLe32(b.sqi, 4), 10u);
  EXPECT_EQ(ReadLe32(b.sqi, 16), 20u);
  EXPECT_EQ(ReadLe32(b.sqi, 28), 21u);
  // With the MSGUID bit switched off, the header's umsgid and attr both stay 0 while the index
  // above still holds 10.
  EXPECT_EQ(ReadLe32(b.sqd, b.message_frames[0] + 242), 0u);
  EXPECT_EQ(ReadLe32(b.sqd, b.message_frames[0] + 28), 0u);
  // Three real records and two blank ones; the first blank record starts at 3 * 12 = 36.
  ASSERT_EQ(b.sqi.size(), 5u * 12);
  EXPECT_EQ(ReadLe32(b.sqi, 36), 0u);
  EXPECT_EQ(ReadLe32(b.sqi, 40), 0xFFFFFFFFu);
  EXPECT_EQ(ReadLe32(b.sqi, 44), 0xFFFFFFFFu);
}

TEST(SquishBuilder, RejectsOverlongFields) {
  // The limit is checked in Build(), not in Add(). The cast to void discards the [[nodiscard]]
  // result.
  EXPECT_THROW((void)SquishBuilder().Add(SquishMessage{.from = std::string(37, 'x')}).Build(),
               std::length_error);
  EXPECT_THROW((void)SquishBuilder().Add(SquishMessage{.subject = std::string(73, 'x')}).Build(),
               std::length_error);
  EXPECT_NO_THROW((void)SquishBuilder().Add(SquishMessage{.to = std::string(36, 'x')}).Build());
}

TEST(SquishBuilder, ToNameFillingItsFieldHashesOnIntoTheSubject) {
  const std::string to(36, 'a');
  const SquishBase b = SquishBuilder().Add(SquishMessage{.to = to, .subject = "S"}).Build();
  // The subject's "S" is folded to "s" by the hash, and the NUL padding after it ends the name.
  EXPECT_EQ(ReadLe32(b.sqi, 8), sq::SquishHash(to + "s"));
}

}  // namespace
}  // namespace vuno::testing
