// The test reader and soundness checker against built bases: sound layouts pass and read
// back field for field; each kind of damage is named; a base cut at any length is
// reported without reading outside the bytes.
#include "testing/squish_reader.h"

#include <gtest/gtest.h>

#include <functional>

#include "testing/squish_builder.h"
#include "testing/squish_layout.h"
#include "testing/temp_dir.h"

namespace vuno::testing {
namespace {

namespace sq = squish;

// Builds Squish bases in memory, reads them with ReadSquish and runs CheckSound over them, first
// as built and then with chosen bytes patched or cut off. Full and TwoMessages supply the
// messages, and frame offsets come from the built base instead of being written as numbers. Joined
// turns the checker's list into one string: comparing it with "" makes a failing test print the
// problems, and searching it finds the expected piece. Damage is applied to a copy of a sound
// base, so one case cannot influence the next.
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

SquishMessage Full() {
  SquishMessage m;
  m.from = std::string(36, 'F');
  m.to = "Scott Dudley";
  m.subject = std::string(72, 'S');
  // The read attribute also matters to the index: the checker then wants the read bit set in the
  // record's hash.
  m.attr = sq::kAttrLocal | sq::kAttrRead;
  m.orig = {2, 240, 5, 1};
  m.dest = {2, 240, 0, 0};
  m.date_written = StoredDate(1995, 9, 1, 12, 0, 0);
  m.date_arrived = StoredDate(1995, 9, 2, 13, 14, 16);
  m.utc_ofs = -60;
  m.replyto = 7;
  m.replies = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  m.date_text = "01 Sep 95  12:00:00";
  // The explicit length 34 counts the final NUL, which a plain literal would lose;
  // ReadsBackEveryField relies on it.
  m.control = std::string("\x01MSGID: 2:240/5.1 12345678\x01PID: x\0", 34);
  // The literal is split because the "e" of "end" is a hex digit and would be taken into the \x8D
  // escape. Length 9 stops before the NUL, so this text ends without one, unlike the control data
  // above.
  m.text = std::string("Line\r\x8D" "end\0", 9);
  return m;
}

// The first message has no control data and the second has two bytes of it, so both shapes pass
// through the tests. Tests that patch index records count on exactly these two messages with
// UMSGIDs 1 and 2, and so a uid of 3.
SquishBuilder TwoMessages() {
  return SquishBuilder()
      .Add(SquishMessage{.from = "A", .to = "All", .text = "one\r"})
      .Add(SquishMessage{.from = "B", .to = "Sysop", .control = "\x01X", .text = "two\r"});
}

// Guards against false alarms: these layouts are unusual but break no rule. Blank index records
// after num_msg pass because their ofs is 0, UMSGIDs may skip numbers as long as they rise, and
// frames may lie in the file in another order than their links because the checker sorts the
// extents before looking for gaps.
TEST(SquishReader, SoundLayoutsPassTheCheck) {
  const struct {
    const char* name;
    SquishBuilder builder;
  } cases[] = {
      {"empty", SquishBuilder()},
      {"two messages", TwoMessages()},
      {"full fields", SquishBuilder().Add(Full()).Add(Full())},
      {"free frames between", TwoMessages().AddFree(40).AddFree(300, "old header")},
      {"free frame first", SquishBuilder().AddFree(10).Add(SquishMessage{.text = "x"})},
      {"reused frame with room", SquishBuilder().Add(SquishMessage{.text = "x"}, 100)},
      {"physical order differs", TwoMessages().AddFree(20).SetPhysicalOrder({2, 1, 0})},
      {"blank index tail", TwoMessages().SetBlankIndexRecords(64)},
      {"UMSGIDs with gaps", SquishBuilder().SetFirstUmsgid(5).Add({}).Add({.umsgid = 9}).SetHighWater(5)},
      {"no MSGUID", TwoMessages().SetMsgUid(false)},
      {"only free frames", SquishBuilder().AddFree(1).AddFree(2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SquishBase b = c.builder.Build();
    // Comparing the joined text instead of testing for an empty list puts the unexpected problems
    // into the failure output.
    EXPECT_EQ(Joined(CheckSound(b.sqd, b.sqi)), "");
  }
}

TEST(SquishReader, ReadsBackEveryField) {
  const SquishBase b = SquishBuilder()
                           .Add(Full())
                           .AddFree(50)
                           .Add(SquishMessage{.to = "All", .text = "x"}, 12)
                           .SetHighWater(1)
                           .SetSkipMsg(2)
                           .SetMaxMsg(50)
                           .SetKeepDays(30)
                           .SetBaseName("/bbs/msg/area")
                           .Build();
  const SquishReadResult r = ReadSquish(b.sqd, b.sqi);
  ASSERT_TRUE(r.header_read);
  EXPECT_EQ(r.walk_error, "");
  EXPECT_EQ(r.header.len, 256);
  EXPECT_EQ(r.header.num_msg, 2u);
  EXPECT_EQ(r.header.high_msg, 2u);
  // The uid is the next UMSGID to give out, so it is 3 after messages 1 and 2.
  EXPECT_EQ(r.header.uid, 3u);
  EXPECT_EQ(r.header.high_water, 1u);
  EXPECT_EQ(r.header.skip_msg, 2u);
  EXPECT_EQ(r.header.max_msg, 50u);
  EXPECT_EQ(r.header.keep_days, 30);
  EXPECT_EQ(r.header.base, "/bbs/msg/area");
  EXPECT_EQ(r.header.sz_sqhdr, 28);
  EXPECT_EQ(r.header.free_frame, b.free_frames[0]);
  // The last frame ends where the file does; a difference here would be a data tail.
  EXPECT_EQ(r.header.end_frame, b.sqd.size());
  ASSERT_EQ(r.messages.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // The free frame added between the messages must not show up here: only the message chain is
    // read, in link order.
    EXPECT_EQ(r.messages[i].offset, b.message_frames[i]);
    EXPECT_EQ(r.messages[i].message, b.messages[i]);
  }
  EXPECT_EQ(r.messages[0].message.control.size(), 34u);  // the trailing NUL is kept
  // 239 is the 238-byte message header plus the one byte "x", with no control data. The 12 spare
  // bytes count in frame_length but not in msg_length.
  EXPECT_EQ(r.messages[1].frame.frame_length, 239u + 12);
  EXPECT_EQ(r.messages[1].frame.msg_length, 239u);
  EXPECT_EQ(r.messages[1].frame.prev_frame, b.message_frames[0]);
  // The index record holds the frame offset, the UMSGID and the hash of the to-name "All".
  EXPECT_EQ(r.index[1], (SquishIndexRecord{b.message_frames[1], 2, 0x0000682C}));
}

TEST(SquishReader, WalkStopsAtALoop) {
  SquishBase b = TwoMessages().Build();
  // The last message now links back to the first, so a reader that only waits for a zero link
  // would go round for ever.
  PatchLe32(b.sqd, b.message_frames[1] + sq::kFrameNext, b.message_frames[0]);
  const SquishReadResult r = ReadSquish(b.sqd, b.sqi);
  // Both messages are still returned; the loop ends the walk but does not discard what was read
  // before it.
  EXPECT_EQ(r.messages.size(), 2u);
  EXPECT_NE(r.walk_error.find("seen before"), std::string::npos);
}

TEST(SquishReader, FilesWithEitherSuffixCase) {
  TempDir dir;
  const SquishBase b = TwoMessages().Build();
  ASSERT_TRUE(b.Write(dir.Path("upper")));
  ASSERT_TRUE(b.Write(dir.Path("lower"), SuffixCase::kLower));
  EXPECT_TRUE(dir.Exists("upper.SQD") && dir.Exists("upper.SQI"));
  EXPECT_TRUE(dir.Exists("lower.sqd") && dir.Exists("lower.sqi"));
  EXPECT_EQ(Joined(CheckSound(dir.Path("upper"))), "");
  EXPECT_EQ(Joined(CheckSound(dir.Path("lower"))), "");
  // A missing pair must come back as a problem line, since an empty list would mean a sound base.
  EXPECT_FALSE(CheckSound(dir.Path("none")).empty());
  const std::optional<SquishFiles> f = LoadSquishFiles(dir.Path("lower"));
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->sqd, b.sqd);
}

struct Damage {
  const char* name;
  std::function<void(SquishBase&)> apply;
  const char* expected;  // a piece of one problem line
};

// Breaks one rule per case and looks for the line that names it. One patch often breaks several
// rules at once, such as uid 0, which also puts the UMSGIDs in the index at or above uid, so a
// case asks only that its own piece is among the problems.
TEST(SquishReader, DamageIsReported) {
  // Two free frames are needed so that the free chain has a link to bend and an end that differs
  // from its start.
  const SquishBase sound = TwoMessages().AddFree(40).AddFree(60).Build();
  const uint32_t m1 = sound.message_frames[0], m2 = sound.message_frames[1];
  const uint32_t f1 = sound.free_frames[0], f2 = sound.free_frames[1];
  const Damage cases[] = {
      {"next link into a frame's middle", [&](SquishBase& b) { PatchLe32(b.sqd, m1 + sq::kFrameNext, m2 + 4); },
       "frame identifier"},
      {"next link back to itself", [&](SquishBase& b) { PatchLe32(b.sqd, m2 + sq::kFrameNext, m2); },
       "already on a chain"},
      {"next link past end_frame",
       [&](SquishBase& b) { PatchLe32(b.sqd, m2 + sq::kFrameNext, static_cast<uint32_t>(b.sqd.size()) + 8); },
       "past end_frame"},
      {"wrong prev link", [&](SquishBase& b) { PatchLe32(b.sqd, m2 + sq::kFramePrev, 0); }, "prev_frame"},
      {"num_msg too high", [&](SquishBase& b) { PatchLe32(b.sqd, sq::kBaseNumMsg, 3); }, "high_msg"},
      {"num_msg and high_msg too high",
       [&](SquishBase& b) {
         // Both counts are raised together so that they agree with each other; only the count of
         // walked frames, 2 against 3, can then show the damage.
         PatchLe32(b.sqd, sq::kBaseNumMsg, 3);
         PatchLe32(b.sqd, sq::kBaseHighMsg, 3);
       },
       "message chain has 2 frames, num_msg is 3"},
      {"last_frame wrong", [&](SquishBase& b) { PatchLe32(b.sqd, sq::kBaseLastFrame, m1); }, "header says"},
      {"header len", [&](SquishBase& b) { PatchLe16(b.sqd, sq::kBaseLen, 512); }, "len is 512"},
      {"sz_sqhdr", [&](SquishBase& b) { PatchLe16(b.sqd, sq::kBaseSzSqhdr, 30); }, "sz_sqhdr is 30"},
      {"uid 0", [&](SquishBase& b) { PatchLe32(b.sqd, sq::kBaseUid, 0); }, "uid is 0"},
      {"high water at uid", [&](SquishBase& b) { PatchLe32(b.sqd, sq::kBaseHighWater, 3); }, "high_water"},
      {"overlapping frames",
       [&](SquishBase& b) { PatchLe32(b.sqd, m1 + sq::kFrameLength, ReadLe32(b.sqd, m1 + sq::kFrameLength) + 10); },
       "overlaps"},
      {"gap between frames",
       [&](SquishBase& b) { PatchLe32(b.sqd, f1 + sq::kFrameLength, 30); }, "belong to no frame"},
      {"msg_length above frame_length",
       [&](SquishBase& b) { PatchLe32(b.sqd, m2 + sq::kFrameMsgLength, ReadLe32(b.sqd, m2 + sq::kFrameLength) + 1); },
       "exceeds frame_length"},
      {"clen too long", [&](SquishBase& b) { PatchLe32(b.sqd, m2 + sq::kFrameClen, 100); }, "below 238 + clen"},
      {"message frame of type free", [&](SquishBase& b) { PatchLe16(b.sqd, m1 + sq::kFrameType, 1); },
       "frame type 1, expected 0"},
      {"free frame of type normal", [&](SquishBase& b) { PatchLe16(b.sqd, f2 + sq::kFrameType, 0); },
       "frame type 0, expected 1"},
      {"frame on both chains", [&](SquishBase& b) { PatchLe32(b.sqd, f1 + sq::kFrameNext, m2); },
       "already on a chain"},
      {"free chain end wrong", [&](SquishBase& b) { PatchLe32(b.sqd, sq::kBaseLastFreeFrame, f1); },
       "free frame chain ends"},
      {"free_frame without last", [&](SquishBase& b) { PatchLe32(b.sqd, sq::kBaseLastFreeFrame, 0); },
       "last_free_frame"},
      {"file cut", [&](SquishBase& b) { Cut(b.sqd, b.sqd.size() - 1); }, "past the end of the file"},
      {"file longer than end_frame", [&](SquishBase& b) { b.sqd.push_back(0); }, "end_frame is"},
      {"end_frame short", [&](SquishBase& b) { PatchLe32(b.sqd, sq::kBaseEndFrame, f2); }, "end_frame"},
      {"index ofs wrong", [&](SquishBase& b) { PatchLe32(b.sqi, 12, m1); }, "index record 2: ofs"},
      {"index umsgid not ascending", [&](SquishBase& b) { PatchLe32(b.sqi, 16, 1); }, "not above"},
      {"index umsgid at uid", [&](SquishBase& b) { PatchLe32(b.sqi, 16, 3); }, "not below uid"},
      {"index hash wrong", [&](SquishBase& b) { PatchLe32(b.sqi, 8, 0x682D); }, "hash"},
      {"index read bit missing", [&](SquishBase& b) { PatchLe32(b.sqd, m1 + 28, 0x20004); }, "hash"},
      {"header umsgid differs", [&](SquishBase& b) { PatchLe32(b.sqd, m2 + 28 + sq::kMsgUmsgid, 9); },
       "message header says 9"},
      {"index short", [&](SquishBase& b) { Cut(b.sqi, 12); }, "index has 1 records"},
      {"index partial record", [&](SquishBase& b) { Cut(b.sqi, 20); }, "not whole"},
      {"index record beyond num_msg",
       [&](SquishBase& b) {
         // Index records are 12 bytes: ofs, UMSGID, hash. Bytes 24 to 35 are therefore the third
         // record, one more than num_msg allows, and its nonzero ofs is what gets reported. In the
         // same way offset 12 in the cases above is the second record's ofs, 16 its UMSGID, and 8
         // the first record's hash.
         PatchLe32(b.sqi, 24, m1);
         PatchLe32(b.sqi, 28, 3);
         PatchLe32(b.sqi, 32, 0);
       },
       "beyond num_msg"},
      {"data file under 256 bytes", [&](SquishBase& b) { Cut(b.sqd, 255); }, "shorter than the 256-byte"},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy per case; the lambdas capture only offsets, so they patch whichever copy they
    // are given.
    SquishBase b = sound;
    c.apply(b);
    const std::string problems = Joined(CheckSound(b.sqd, b.sqi));
    // The full list is printed on failure, which shows what the damage was taken for instead.
    EXPECT_NE(problems.find(c.expected), std::string::npos) << problems;
  }
}

TEST(SquishReader, OptionsTolerateACrashedAppend) {
  SquishBase b = TwoMessages().Build();
  // An append that wrote its frame and index record but not its header.
  const uint32_t f = static_cast<uint32_t>(b.sqd.size());
  // The new bytes stay zero, without even a frame identifier. That goes unnoticed because neither
  // chain links to them and the extent check ends at the header's end_frame.
  b.sqd.resize(b.sqd.size() + 28 + 240, 0);
  PatchLe32(b.sqi, 24, f);
  PatchLe32(b.sqi, 28, 3);
  PatchLe32(b.sqi, 32, 0);
  // One problem is the file being longer than end_frame, the other the third index record with a
  // nonzero ofs. The calls below show that each option silences its own problem and leaves the
  // other.
  EXPECT_EQ(CheckSound(b.sqd, b.sqi).size(), 2u);
  EXPECT_EQ(Joined(CheckSound(b.sqd, b.sqi, {.allow_index_tail = true, .allow_data_tail = true})), "");
  EXPECT_EQ(CheckSound(b.sqd, b.sqi, {.allow_index_tail = true}).size(), 1u);
  EXPECT_EQ(CheckSound(b.sqd, b.sqi, {.allow_data_tail = true}).size(), 1u);
}

// Tries the cuts one byte at a time, so they fall inside the base header, frame headers, message
// headers and text alike. Under 256 bytes the short header is reported; from there on, end_frame
// lies past the end of the file.
TEST(SquishReader, EveryCutIsReportedAndReadSafely) {
  const SquishBase sound = TwoMessages().AddFree(30).Build();
  for (size_t n = 0; n < sound.sqd.size(); ++n) {
    SCOPED_TRACE(n);
    Bytes sqd = sound.sqd;
    Cut(sqd, n);
    EXPECT_FALSE(CheckSound(sqd, sound.sqi).empty());
    const SquishReadResult r = ReadSquish(sqd, sound.sqi);
    for (const SquishReadMessage& m : r.messages) {
      // A message may be returned only when its bytes, counted from the frame offset over the
      // 28-byte header to msg_length, lie within the n bytes that remain.
      EXPECT_LE(m.offset + 28 + m.frame.msg_length, n);
    }
  }
  for (size_t n = 0; n < sound.sqi.size(); ++n) {
    SCOPED_TRACE(n);
    Bytes sqi = sound.sqi;
    Cut(sqi, n);
    // A cut index is caught in one of two ways: 20 bytes are not whole records, while 12 bytes are
    // whole but give one record for two messages.
    EXPECT_FALSE(CheckSound(sound.sqd, sqi).empty());
  }
}

}  // namespace
}  // namespace vuno::testing
