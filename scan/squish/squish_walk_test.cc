/*
 * Builds small Squish bases in memory, walks them with WalkSquishData and checks the three things
 * a walk leaves behind: its result, the writers and the day cells. Most tests go through Walk or
 * WalkBytes into a Walked; those that also need the extra tally call the walk themselves, between
 * AreaBegun and AreaEnded. Sound bases show what counts and under which name. Patched, cut and
 * failing ones show where a walk stops and that the frames before that point stay counted. Several
 * tests run the same bytes through a copying source and through views, since the reader takes a
 * different path for each.
 */
#include "scan/squish/squish_walk.h"

#include <gtest/gtest.h>

#include <memory>
#include <unordered_map>

#include "testing/bytes.h"
#include "testing/failing_source.h"
#include "testing/view_source.h"
#include "testing/squish_builder.h"
#include "testing/squish_layout.h"

namespace vuno::scan {
namespace {

using testing::Bytes;
using testing::SquishBuilder;
using testing::SquishMessage;
using testing::StoredDate;

// The last run: 1 March 1995, 12:00:00.
const PackedStamp kLastRun = PackLastRun(1, 3, 95, 12, 0, 0);

// The written date defaults to 1990, long before kLastRun, so a walk that judged messages by it
// instead of the arrival stamp would count nothing and most tests here would fail.
SquishMessage Message(std::string from, testing::StoredStamp arrived,
                      testing::StoredStamp written = StoredDate(1990, 1, 1, 0, 0, 0)) {
  SquishMessage m;
  m.from = std::move(from);
  m.to = "All";
  m.subject = "Hi";
  m.date_written = written;
  m.date_arrived = arrived;
  m.text = "Hello\r";
  return m;
}

// What one walk leaves behind. The walk adds to the writers and days it is given and does not
// clear them, so each walk needs a fresh Walked; a second walk into the same one would mix both
// counts.
struct Walked {
  WalkResult result;
  WriterList writers;
  DayTally days{70};
};

// The single stamp becomes a CountedStamps with no end of period. No extra tally is passed, so
// TallyMessage reads just the from-name field of a newer message and never its text.
void Walk(ByteSource& source, Walked& w, PackedStamp last_run = kLastRun) {
  w.result = WalkSquishData(source, last_run, w.writers, w.days);
}

// The source lives only as long as this call, and so does the reader's block inside the walk. The
// checks afterwards read names from w.writers, which therefore must not depend on either.
void WalkBytes(const Bytes& bytes, Walked& w, PackedStamp last_run = kLastRun) {
  MemoryByteSource source(bytes);
  Walk(source, w, last_run);
}

// Stamps have a resolution of two seconds, so Bob's 12:00:02 is the first stamp after the last
// run. Anna comes second in the list although her message opens the base: that one equals the last
// run and is passed over, and her later one is met after Bob's.
TEST(SquishWalk, CountsNewerMessagesByArrivalStamp) {
  const auto base = SquishBuilder()
                        .Add(Message("Anna", StoredDate(1995, 3, 1, 12, 0, 0)))   // equal: not newer
                        .Add(Message("Bob", StoredDate(1995, 3, 1, 12, 0, 2)))    // two seconds later
                        .Add(Message("Anna", StoredDate(1995, 3, 4, 8, 0, 0),
                                     StoredDate(1980, 1, 1, 0, 0, 0)))            // written long before
                        .Add(Message("Carl", StoredDate(1995, 2, 1, 0, 0, 0)))    // older
                        .Build();
  Walked w;
  WalkBytes(base.sqd, w);
  // The count is the header's figure for the whole base, so it includes the two messages that are
  // not newer.
  EXPECT_EQ(w.result.count, 4);
  EXPECT_FALSE(w.result.damaged);
  ASSERT_EQ(w.writers.writerCount(), 2u);
  EXPECT_EQ(w.writers.entries()[0].Name(), "Bob");
  EXPECT_EQ(w.writers.entries()[1].Name(), "Anna");
  EXPECT_EQ(w.writers.entries()[1].msgCount, 1u);
  // The year of a cell counts from 1900. The date half of 1 March 1995 is 15 << 9 | 3 << 5 | 1 =
  // 7777, from which TallyMessage takes 15 + 80 = 95, month 3 and day 1.
  EXPECT_EQ(w.days.Cell(95, 3, 1), 1u);
  EXPECT_EQ(w.days.Cell(95, 3, 4), 1u);
}

// The start of a period is exclusive and its end inclusive. The last argument of the end is in
// units of two seconds, so 29 means second 58; a message of 23:59:59 is stored with that same
// stamp and still counts, which gives Bob two.
TEST(SquishWalk, APeriodsEndLeavesOutTheMessagesAfterIt) {
  // Up to 3 March 1995, 23:59:59, stored as 23:59:58.
  const CountedStamps march(kLastRun, PackLastRun(3, 3, 95, 23, 59, 29));
  const auto base = SquishBuilder()
                        .Add(Message("Anna", StoredDate(1995, 3, 1, 12, 0, 0)))    // the start: not counted
                        .Add(Message("Bob", StoredDate(1995, 3, 3, 23, 59, 58)))   // the end: counted
                        .Add(Message("Bob", StoredDate(1995, 3, 3, 23, 59, 59)))   // stored as the end
                        .Add(Message("Carl", StoredDate(1995, 3, 4, 0, 0, 0)))     // after it
                        .Add(Message("Carl", StoredDate(2005, 1, 1, 0, 0, 0)))
                        .Build();
  // With the extra tally, TallyMessage takes the from-name out of one larger piece of the header;
  // without it, the field is read alone. Both ways must give the same writers and days.
  for (const bool with_extra : {false, true}) {
    SCOPED_TRACE(with_extra);
    Walked w;
    ExtraTally extra;
    extra.AreaBegun("area.SQD");
    MemoryByteSource source(base.sqd);
    w.result = WalkSquishData(source, march, w.writers, w.days, with_extra ? &extra : nullptr);
    extra.AreaEnded(w.result.count, w.result.damaged);
    EXPECT_EQ(w.result.count, 5);  // every message of the base
    ASSERT_EQ(w.writers.writerCount(), 1u);
    EXPECT_EQ(w.writers.entries()[0].Name(), "Bob");
    EXPECT_EQ(w.writers.entries()[0].msgCount, 2u);
    EXPECT_EQ(w.days.Cell(95, 3, 3), 2u);
    EXPECT_EQ(w.days.Cell(95, 3, 4), 0u);
    // The area is listed in both rounds, because AreaBegun is called either way, but only a walk
    // that was given the tally adds messages to it.
    EXPECT_EQ(extra.areas()[0].newer, with_extra ? 2u : 0u);
  }
}

// Runs under the first-byte rule a WriterList starts with. Only the first byte decides between the
// name and kNoName; later control or high bytes are kept as they are. A name that fills all 36
// bytes has no NUL to end it, so it must stop at the end of the field.
TEST(SquishWalk, NameCapture) {
  struct Case {
    const char* name;
    // A literal such as "Ann\x01" "a" is in two parts because a hex escape takes every hex digit
    // that follows: written as one, \x01a would be the single byte 0x1A.
    std::string from;
    std::string tallied;
  } cases[] = {
      {"empty name", "", std::string(kNoName)},
      {"control byte first", "\x01Kludge", std::string(kNoName)},
      {"high byte first", "\x8E" "rger", std::string(kNoName)},
      {"high byte later stays", "J\x94rg", "J\x94rg"},
      {"leading space accepted", " Anna", " Anna"},
      {"36 bytes without NUL", std::string(36, 'z'), std::string(36, 'z')},
      {"control bytes later stay", "Ann\x01" "a", "Ann\x01" "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto base = SquishBuilder().Add(Message(c.from, StoredDate(1995, 4, 1, 0, 0, 0))).Build();
    Walked w;
    WalkBytes(base.sqd, w);
    ASSERT_EQ(w.writers.writerCount(), 1u);
    EXPECT_EQ(w.writers.entries()[0].Name(), c.tallied);
  }
}

// With a character set, a from-name may begin with one of its letters; the sequence of
// a UTF-8 letter must be whole within the 36-byte field.
TEST(SquishWalk, NameCaptureFollowsTheCharset) {
  const struct {
    const char* what;
    Charset charset;
    std::string from;
    // True when the name counts as written, false when the message goes to kNoName. The byte 0x8E,
    // refused in NameCapture, is a letter in CP437 and so accepted here. A lone 0xD0 announces a
    // two-byte UTF-8 sequence that never comes, and 0xFF can begin none.
    bool own;
  } cases[] = {
      {"CP866 Cyrillic", Charset::kCp866, "\x88\xA2\xA0\xAD", true},
      {"CP866 box drawing", Charset::kCp866, "\xC9\xCD", false},
      {"CP437 umlaut", Charset::kCp437, "\x8E" "rger", true},
      {"UTF-8 Cyrillic", Charset::kUtf8, "\xD0\x98\xD0\xB2", true},
      {"UTF-8 cut short", Charset::kUtf8, "\xD0", false},
      {"UTF-8 invalid lead", Charset::kUtf8, "\xFF" "x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto base = SquishBuilder().Add(Message(c.from, StoredDate(1995, 4, 1, 0, 0, 0))).Build();
    Walked w;
    // The rule must be set before the walk, because TallyField applies it while the messages are
    // being counted.
    w.writers.UseFirstByteRule(FirstByteRule(c.charset));
    WalkBytes(base.sqd, w);
    ASSERT_EQ(w.writers.writerCount(), 1u);
    EXPECT_EQ(w.writers.entries()[0].Name(), c.own ? c.from : std::string(kNoName));
  }
}

TEST(SquishWalk, BytesAfterTheNameTerminatorDoNotCount) {
  auto base = SquishBuilder().Add(Message("Al", StoredDate(1995, 4, 1, 0, 0, 0))).Build();
  // 28 skips the frame header. "Al" takes bytes 0 and 1 of the field and its NUL byte 2, so the
  // junk starts at byte 3, just behind the terminator.
  testing::PatchBytes(base.sqd, base.message_frames[0] + 28 + testing::squish::kMsgFrom + 3, "junk");
  Walked w;
  WalkBytes(base.sqd, w);
  EXPECT_EQ(w.writers.entries()[0].Name(), "Al");
}

// The chain is left whole, with a newer message in it, so an empty writer list shows that the
// count of 0 ended the walk before the first frame was looked at.
TEST(SquishWalk, ZeroCountEndsBeforeTheChain) {
  auto base = SquishBuilder().Add(Message("Anna", StoredDate(1995, 4, 1, 0, 0, 0))).Build();
  testing::PatchLe32(base.sqd, testing::squish::kBaseNumMsg, 0);
  Walked w;
  WalkBytes(base.sqd, w);
  EXPECT_EQ(w.result.count, 0);
  EXPECT_FALSE(w.result.damaged);
  EXPECT_EQ(w.writers.writerCount(), 0u);
  // A header of eight bytes with a count of 0 is enough.
  Bytes eight(base.sqd.begin(), base.sqd.begin() + 8);
  // The walk first asks only for the bytes up to the end of the count, and for the offset of the
  // first frame only when the count is not 0. Asking for both at once would report this short
  // header as damaged.
  Walked short_header;
  WalkBytes(eight, short_header);
  EXPECT_FALSE(short_header.result.damaged);
}

// Third lies before Second in the file, so the chain jumps backwards. An offset below the highest
// one seen is not a repeat by itself: VisitedFrames must look it up and accept it as new. The free
// frame is not linked into the chain, so "Deleted" is never tallied.
TEST(SquishWalk, FollowsTheChainNotTheFileOrder) {
  const auto base = SquishBuilder()
                        .Add(Message("First", StoredDate(1995, 4, 1, 0, 0, 0)))
                        .Add(Message("Second", StoredDate(1995, 4, 2, 0, 0, 0)))
                        .AddFree(400, "Deleted")
                        .Add(Message("Third", StoredDate(1995, 4, 3, 0, 0, 0)))
                        .SetPhysicalOrder({3, 2, 0, 1})
                        .Build();
  Walked w;
  WalkBytes(base.sqd, w);
  EXPECT_FALSE(w.result.damaged);
  ASSERT_EQ(w.writers.writerCount(), 3u);
  EXPECT_EQ(w.writers.entries()[0].Name(), "First");
  EXPECT_EQ(w.writers.entries()[2].Name(), "Third");
}

// A bad link does no harm to the frame that holds it: that frame is tallied first, and the walk
// fails on the next turn. So a bad link in the second frame still gives two writers, and one in
// the third gives three. Each message has its own writer, which makes the number of writers the
// number of frames counted.
TEST(SquishWalk, DamagedChainsEndTheWalk) {
  auto sound = SquishBuilder()
                   .Add(Message("A", StoredDate(1995, 4, 1, 0, 0, 0)))
                   .Add(Message("B", StoredDate(1995, 4, 2, 0, 0, 0)))
                   .Add(Message("C", StoredDate(1995, 4, 3, 0, 0, 0)))
                   .Build();
  const uint32_t second = sound.message_frames[1];
  const uint32_t third = sound.message_frames[2];
  struct Case {
    const char* name;
    size_t field;
    uint32_t value;
    uint64_t writers_counted;
  } cases[] = {
      {"link back to the first frame", third + testing::squish::kFrameNext, sound.message_frames[0], 3},
      {"link to itself", second + testing::squish::kFrameNext, second, 2},
      {"link beyond the end", second + testing::squish::kFrameNext, 0x00100000, 2},
      {"negative link", second + testing::squish::kFrameNext, 0x80000010, 2},
      {"first frame at 0", testing::squish::kBaseBeginFrame, 0, 0},
      {"first frame beyond the end", testing::squish::kBaseBeginFrame, 0x7FFFFFF0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = sound.sqd;
    testing::PatchLe32(bytes, c.field, c.value);
    Walked w;
    WalkBytes(bytes, w);
    EXPECT_TRUE(w.result.damaged);
    // The header's count is read before the chain, so it is reported even when no frame can be
    // reached.
    EXPECT_EQ(w.result.count, 3);
    EXPECT_EQ(w.writers.writerCount(), c.writers_counted);
  }
}

TEST(SquishWalk, CutAtEveryLengthNeverCountsAFrameNotReadWhole) {
  const auto base = SquishBuilder()
                        .Add(Message("A", StoredDate(1995, 4, 1, 0, 0, 0)))
                        .Add(Message("B", StoredDate(1995, 4, 2, 0, 0, 0)))
                        .Build();
  const uint32_t second = base.message_frames[1];
  for (size_t length = 0; length <= base.sqd.size(); ++length) {
    Bytes bytes = base.sqd;
    testing::Cut(bytes, length);
    Walked w;
    WalkBytes(bytes, w);
    // A frame needs its first 200 bytes: 28 of frame header, 168 of message header before the
    // arrival stamp, and the 4 of the stamp. A cut behind the second stamp loses only text, which
    // this walk does not read, so the result is not damaged.
    const uint64_t expected = length >= second + 200 ? 2 : length >= base.message_frames[0] + 200 ? 1 : 0;
    ASSERT_EQ(w.writers.writerCount(), expected) << "cut at " << length;
    ASSERT_EQ(w.result.damaged, expected < 2) << "cut at " << length;
  }
}

TEST(SquishWalk, FailingReadEndsTheWalkCleanly) {
  SquishBuilder builder;
  // Enough messages that the copying reader needs more than one block, so a read can fail in the
  // middle of the chain as well as at the header.
  for (int i = 0; i < 2000; ++i) builder.Add(Message("W" + std::to_string(i % 7), StoredDate(1995, 4, 1, 0, 0, 0)));
  const auto base = builder.Build();
  // A walk in which no read fails comes first: it proves the base sound and tells how many reads
  // there are, so the loop can let each of them fail in turn.
  testing::FailingSource whole(base.sqd, 0);
  Walked reference;
  Walk(whole, reference);
  ASSERT_FALSE(reference.result.damaged);
  for (int n = 1; n <= whole.reads(); ++n) {
    SCOPED_TRACE(n);
    testing::FailingSource flaky(base.sqd, n);
    Walked w;
    Walk(flaky, w);
    EXPECT_TRUE(w.result.damaged);
    // The messages are shared among seven writers, so their counts are added up; the number of
    // writers would hardly show that messages are missing.
    uint64_t counted = 0;
    for (const auto& e : w.writers.entries()) counted += e.msgCount;
    EXPECT_LT(counted, 2000u);
  }
}

using testing::ViewSource;

// With views, BlockReader::Get hands out the file's own bytes and Ahead prefetches coming frames;
// with copies, Get serves from its block. At every cut length both must stop at the same frame. B
// is older than the last run, so its link is followed but it is not tallied.
TEST(SquishWalk, ViewsWalkLikeCopies) {
  const auto base = SquishBuilder()
                        .Add(Message("A", StoredDate(1995, 4, 1, 0, 0, 0)))
                        .Add(Message("B", StoredDate(1995, 2, 2, 0, 0, 0)))
                        .Add(Message("C", StoredDate(1995, 4, 3, 0, 0, 0)))
                        .Build();
  for (size_t length = 0; length <= base.sqd.size(); ++length) {
    Bytes bytes = base.sqd;
    testing::Cut(bytes, length);
    Walked copied, viewed;
    WalkBytes(bytes, copied);
    ViewSource views(bytes);
    Walk(views, viewed);
    ASSERT_EQ(viewed.result.damaged, copied.result.damaged) << length;
    ASSERT_EQ(viewed.result.count, copied.result.count) << length;
    ASSERT_EQ(viewed.writers.writerCount(), copied.writers.writerCount()) << length;
  }
}

TEST(SquishWalk, DatesOutsideTheTableStillTallyTheWriter) {
  auto base = SquishBuilder().Add(Message("Anna", StoredDate(1995, 4, 1, 0, 0, 0))).Build();
  // Year 2107, month 15, day 31: past the last cell of the table.
  testing::PatchLe16(base.sqd, base.message_frames[0] + 196, static_cast<uint16_t>((127 << 9) | (15 << 5) | 31));
  Walked w;
  WalkBytes(base.sqd, w, 0);
  EXPECT_EQ(w.writers.writerCount(), 1u);
  // Month 0 of 2026 falls into the cell of December 2025, as the cell formula says.
  auto month_zero = SquishBuilder().Add(Message("Anna", StoredDate(2026, 0, 5, 0, 0, 0))).Build();
  Walked z;
  WalkBytes(month_zero.sqd, z, 0);
  // In a running number of months, 126 * 12 + 0 equals 125 * 12 + 12, so month 0 of one year and
  // December of the year before share a cell.
  EXPECT_EQ(z.days.Cell(125, 12, 5), 1u);
}

// The web reports' tally gets the facts of each newer message's control information
// and text: read whole from views and from copies alike, the text cut to the frame's
// room, none for a text the file does not hold.
TEST(SquishWalk, HandsTheTextsFactsToTheExtraTally) {
  SquishMessage quoting = Message("Quinn", StoredDate(1995, 4, 1, 0, 0, 0));
  quoting.control = "\x01MSGID: 2:5020/1 12345678\x01PID: QEd 1.0";
  quoting.text = "> a\rb\r--- Tear\r * Origin: x (1:1/1)\r";
  SquishMessage big = Message("Bob", StoredDate(1995, 4, 2, 0, 0, 0));
  // A text this long makes BlockReader::Get enlarge and refill its block, which overwrites the
  // header bytes TallyMessage was using. Counting Bob properly depends on the header being fetched
  // again after the text.
  big.text = std::string(200000, 'x') + "\r> y\r";  // more than one block of a copying reader
  SquishMessage old = Message("Old", StoredDate(1995, 2, 1, 0, 0, 0));
  old.text = "> not read\r";
  SquishMessage cut = Message("Cut", StoredDate(1995, 4, 3, 0, 0, 0));
  cut.text = "one\rtwo\r";
  auto base = SquishBuilder().Add(quoting).Add(big).Add(old).Add(cut).Build();
  const std::vector<uint32_t> frames = base.message_frames;
  for (const bool views : {false, true}) {
    SCOPED_TRACE(views ? "views" : "copies");
    Bytes bytes = base.sqd;
    // The last frame claims 100 bytes more than the file holds: its text is not read.
    testing::PatchLe32(bytes, frames[3] + 16, testing::ReadLe32(bytes, frames[3] + 16) + 100);
    // The frame's room at 12 and the message length at 16 must both grow, because ReadFrameText
    // takes the smaller of the two. With only one raised, the text would still fit in the file and
    // be read.
    testing::PatchLe32(bytes, frames[3] + 12, testing::ReadLe32(bytes, frames[3] + 12) + 100);
    std::unique_ptr<ByteSource> source;
    if (views) {
      source = std::make_unique<ViewSource>(bytes);
    } else {
      source = std::make_unique<MemoryByteSource>(bytes);
    }
    WriterList writers;
    DayTally days(70);
    ExtraTally extra;
    // The walk passes each writer on as the number TallyField returned, so the tally needs the
    // very list that gave out the numbers before the walk begins.
    extra.UseWriterList(&writers);
    extra.AreaBegun("a.SQD");
    const WalkResult walk = WalkSquishData(*source, kLastRun, writers, days, &extra);
    extra.AreaEnded(walk.count, walk.damaged);
    // A text that cannot be read is no damage to the chain: Cut still counts as a message and a
    // writer, only without facts about its text.
    EXPECT_FALSE(walk.damaged);
    // Two lines, "> a" and "b": the tear line and the origin line are not counted.
    EXPECT_EQ(extra.LinesOf("Quinn").lines, 2u);
    EXPECT_EQ(extra.LinesOf("Quinn").quoted, 1u);
    EXPECT_EQ(extra.LinesOf("Bob").lines, 2u);
    EXPECT_EQ(extra.LinesOf("Bob").quoted, 1u);
    EXPECT_EQ(extra.LinesOf("Old").lines, 0u);
    EXPECT_EQ(extra.LinesOf("Cut").lines, 0u);
    EXPECT_EQ(extra.programs().Find("QEd"), 1u);
    EXPECT_EQ(extra.programs().size(), 1u);
    // The key holds the zone in the upper 16 bits and the net in the lower ones, here 2 and 5020
    // from the MSGID. The 1:1/1 of the origin line adds no entry.
    EXPECT_EQ(extra.networks(), (std::unordered_map<uint32_t, uint64_t>{{(2u << 16) | 5020u, 1}}));
    ASSERT_EQ(extra.areas().size(), 1u);
    EXPECT_EQ(extra.areas()[0].writers.size(), 3u);  // Old is no newer message
  }
}

// A damaged frame may claim gigabytes of text. A reader that copies makes room only
// for what the file can hold: the text is not read, and nothing near that size is
// asked for.
TEST(SquishWalk, AFrameClaimingGigabytesOfTextIsNotMadeRoomFor) {
  SquishMessage claims = Message("Claims", StoredDate(1995, 4, 1, 0, 0, 0));
  SquishMessage after = Message("After", StoredDate(1995, 4, 2, 0, 0, 0));
  after.text = "> q\rmine\r";
  auto base = SquishBuilder().Add(claims).Add(after).Build();
  Bytes bytes = base.sqd;
  const uint32_t frame = base.message_frames[0];
  testing::PatchLe32(bytes, frame + 12, 0x60000000);  // the frame's room
  testing::PatchLe32(bytes, frame + 16, 0x60000000);  // the message's length
  // Given 0, this source fails no read; it serves here to record the largest read asked of it.
  testing::FailingSource source(bytes, 0);
  WriterList writers;
  DayTally days(70);
  ExtraTally extra;
  extra.UseWriterList(&writers);
  extra.AreaBegun("a.SQD");
  const WalkResult walk = WalkSquishData(source, kLastRun, writers, days, &extra);
  extra.AreaEnded(walk.count, walk.damaged);
  EXPECT_EQ(walk.count, 2);
  EXPECT_LT(source.largest_read(), size_t{1} << 20);  // a block of reads, no more
  EXPECT_EQ(extra.LinesOf("Claims").lines, 0u);
  // The chain goes on past the damaged frame, since its link was not touched, and the next message
  // is read with its text: "> q" and "mine".
  EXPECT_EQ(extra.LinesOf("After").lines, 2u);
  EXPECT_EQ(extra.LinesOf("After").quoted, 1u);
}

}  // namespace
}  // namespace vuno::scan
