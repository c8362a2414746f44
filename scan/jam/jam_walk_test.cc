/*
 * Builds JAM bases in memory with JamBuilder, walks them with WalkJamHeaders and checks the count,
 * the damage flag and the tallies. The earlier tests go through Walk or WalkBytes, which fill a
 * Walked from a source or from plain bytes. The later ones bracket the walk with AreaBegun and
 * AreaEnded on an ExtraTally, whose figures are read afterwards. Damage is produced by patching or
 * cutting a sound base, by failing one read after another, or by a false text length. Views,
 * copies and sources without a size must all give the same outcome.
 */
#include "scan/jam/jam_walk.h"

#include <gtest/gtest.h>

#include <unordered_map>

#include <algorithm>
#include <functional>
#include <map>

#include "common/jam_format.h"
#include "scan/squish/squish_walk.h"
#include "testing/bytes.h"
#include "testing/failing_source.h"
#include "testing/view_source.h"
#include "testing/jam_builder.h"

namespace vuno::scan {
namespace {

using testing::Bytes;
using testing::JamBuilder;
using testing::JamDate;
using testing::JamEchoMessage;
using testing::JamMessage;
namespace id = testing::jam_id;

// The last run: 1 March 1995, 12:00:00.
const PackedStamp kLastRun = PackLastRun(1, 3, 95, 12, 0, 0);
// A month after kLastRun, so a message processed then is newer wherever the walk starts from
// kLastRun.
const uint32_t kNewer = JamDate(1995, 4, 1, 0, 0, 0);

// Everything one walk fills. The tallies add up while `result` is overwritten, so each walk needs
// a Walked of its own.
struct Walked {
  JamWalkResult result;
  WriterList writers;
  DayTally days{70};
  // Copies the names in the order of the entries, which the expected lists rely on: a writer
  // stands where the first newer message put him.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : writers.entries()) out.emplace_back(e.Name());
    return out;
  }
};

// Walks without an extra tally or a text file, so only the writers, the days and the result are
// filled.
void Walk(ByteSource& source, Walked& w, PackedStamp last_run = kLastRun) {
  w.result = WalkJamHeaders(source, last_run, w.writers, w.days);
}

void WalkBytes(const Bytes& bytes, Walked& w, PackedStamp last_run = kLastRun) {
  MemoryByteSource source(bytes);
  Walk(source, w, last_run);
}

// Sets the two dates apart: a `processed` of 0 makes the walk fall back to `written`, any other
// value makes it ignore `written`.
JamMessage Dated(const std::string& from, uint32_t processed, uint32_t written) {
  JamMessage m = JamEchoMessage(from, processed);
  m.date_written = written;
  return m;
}

// A stamp keeps seconds halved and must be greater than the last run's. 12:00:01 gives 1 / 2 = 0,
// equal to 12:00:00 and so not newer, while 12:00:02 gives 1 and is. Carl's later written date
// does not help him, as his processed date is set and lies before the run.
TEST(JamWalk, CountsNewerMessagesByDateProcessed) {
  const auto base = JamBuilder()
                        .Add(JamEchoMessage("Anna", JamDate(1995, 3, 1, 12, 0, 0)))  // equal: not newer
                        .Add(JamEchoMessage("Bob", JamDate(1995, 3, 1, 12, 0, 2)))   // two seconds later
                        .Add(JamEchoMessage("Odd", JamDate(1995, 3, 1, 12, 0, 1)))   // halved: equal
                        .Add(Dated("Anna", JamDate(1995, 3, 4, 8, 0, 0), JamDate(1980, 1, 1, 0, 0, 0)))
                        .Add(Dated("Carl", JamDate(1995, 2, 1, 0, 0, 0), JamDate(1995, 5, 1, 0, 0, 0)))
                        .Add(Dated("Dora", 0, JamDate(1995, 3, 9, 0, 0, 0)))  // processed 0: written
                        .Add(Dated("Eve", 0, 0))
                        .Add(Dated("Old", JamDate(1979, 12, 31, 23, 59, 59), 0))  // before 1980
                        .Build();
  Walked w;
  WalkBytes(base.jhr, w);
  // All eight are counted, since the count covers every header not deleted, whatever its date.
  EXPECT_EQ(w.result.count, 8);
  EXPECT_FALSE(w.result.damaged);
  // Bob precedes Anna because her first message equals the last run and is not tallied; only her
  // second one enters her.
  EXPECT_EQ(w.names(), (std::vector<std::string>{"Bob", "Anna", "Dora"}));
  EXPECT_EQ(w.days.Cell(95, 3, 1), 1u);
  EXPECT_EQ(w.days.Cell(95, 3, 4), 1u);
  EXPECT_EQ(w.days.Cell(95, 3, 9), 1u);
  // A last run before 1980 still leaves the dates before 1980 out.
  Walked all;
  // A date without a stamp yields 0, and 0 is not greater than 0, so Eve and Old stay out even
  // with the lowest last run.
  WalkBytes(base.jhr, all, 0);
  EXPECT_EQ(all.writers.writerCount(), 5u);  // Anna, Bob, Odd, Carl, Dora
}

// The start is exclusive and the end inclusive. The last argument of the end is in units of two
// seconds: 29 stands for 58. A message of 23:59:59 halves to 29 as well and is still in; midnight
// of the 4th is the first stamp past the end.
TEST(JamWalk, APeriodsEndLeavesOutTheMessagesAfterIt) {
  // Up to 3 March 1995, 23:59:59, stored as 23:59:58.
  const CountedStamps march(kLastRun, PackLastRun(3, 3, 95, 23, 59, 29));
  const auto base = JamBuilder()
                        .Add(JamEchoMessage("Anna", JamDate(1995, 3, 1, 12, 0, 0)))   // the start: out
                        .Add(JamEchoMessage("Bob", JamDate(1995, 3, 3, 23, 59, 58)))  // the end: in
                        .Add(JamEchoMessage("Bob", JamDate(1995, 3, 3, 23, 59, 59)))  // halved: the end
                        .Add(JamEchoMessage("Carl", JamDate(1995, 3, 4, 0, 0, 0)))    // after it
                        .Add(Dated("Dora", 0, JamDate(1995, 3, 5, 0, 0, 0)))          // written after it
                        .Build();
  // The period has to hold for the writers and days whether or not an extra tally is attached.
  for (const bool with_extra : {false, true}) {
    SCOPED_TRACE(with_extra);
    Walked w;
    ExtraTally extra;
    extra.UseWriterList(&w.writers);
    extra.AreaBegun("area.JHR");
    MemoryByteSource source(base.jhr);
    w.result = WalkJamHeaders(source, march, w.writers, w.days, with_extra ? &extra : nullptr);
    extra.AreaEnded(w.result.count, w.result.damaged);
    EXPECT_EQ(w.result.count, 5);  // every message of the base
    EXPECT_EQ(w.names(), (std::vector<std::string>{"Bob"}));
    EXPECT_EQ(w.writers.entries()[0].msgCount, 2u);
    EXPECT_EQ(w.days.Cell(95, 3, 3), 2u);
    EXPECT_EQ(w.days.Cell(95, 3, 4), 0u);
    // The area is begun and ended in both rounds, so it has an entry either way; its newer
    // messages stay 0 when the walk was not given the tally.
    EXPECT_EQ(extra.areas()[0].newer, with_extra ? 2u : 0u);
  }
}

// The active field claims 77 and the base numbering starts at 5000, yet neither may influence the
// result: only headers that are present and not deleted count.
TEST(JamWalk, CountsTheHeadersNotTheActiveField) {
  const auto base = JamBuilder()
                        .SetBaseMessageNumber(5000)
                        .SetActiveField(77)
                        .Add(JamEchoMessage("Anna", kNewer))
                        .AddDeleted(JamEchoMessage("Gone", kNewer))
                        .AddDeleted(JamEchoMessage("Kept", kNewer), true)
                        .AddGap()
                        .Add(JamEchoMessage("Bob", kNewer))
                        .Regrow(0, {id::kSeenBy, 0, "9999/1 2"})
                        .Regrow(0, {id::kPath, 0, "9999/1"})
                        .Build();
  Walked w;
  WalkBytes(base.jhr, w);
  EXPECT_FALSE(w.result.damaged);
  EXPECT_EQ(w.result.count, 2);
  // Anna was added first but is expected last: the walk goes in file order, and after regrowing,
  // her live header lies behind Bob's.
  EXPECT_EQ(w.names(), (std::vector<std::string>{"Bob", "Anna"}));
  // Regrown twice, Anna still has one message, so her superseded headers must not be tallied.
  EXPECT_EQ(w.writers.entries()[1].msgCount, 1u);
}

// Without a charset rule the first byte must lie in 0x20 to 0x7E, so a leading space passes while
// 0x8E and 0x01 do not. Later bytes are not judged. Names holding a NUL are built with an explicit
// length, because a plain literal would end there.
TEST(JamWalk, NameCapture) {
  struct Case {
    const char* name;
    std::vector<testing::JamSubfield> subfields;
    std::string tallied;
  } cases[] = {
      {"plain", {{id::kSenderName, 0, "Anna"}}, "Anna"},
      {"after other subfields", {{id::kMsgId, 0, "1:2/3 4"}, {id::kKludge, 0, "X"}, {id::kSenderName, 0, "Bob"}}, "Bob"},
      {"first of two", {{id::kSenderName, 0, "One"}, {id::kSenderName, 0, "Two"}}, "One"},
      {"missing", {{id::kReceiverName, 0, "All"}}, std::string(kNoName)},
      {"no subfields", {}, std::string(kNoName)},
      {"empty", {{id::kSenderName, 0, ""}}, std::string(kNoName)},
      {"cut at NUL", {{id::kSenderName, 0, std::string("Al\0junk", 7)}}, "Al"},
      {"NUL first", {{id::kSenderName, 0, std::string("\0Al", 3)}}, std::string(kNoName)},
      {"100 bytes cut to 36", {{id::kSenderName, 0, std::string(100, 'z')}}, std::string(36, 'z')},
      {"8-bit first", {{id::kSenderName, 0, "\x8E" "rger"}}, std::string(kNoName)},
      {"8-bit later stays", {{id::kSenderName, 0, "J\x94rg"}}, "J\x94rg"},
      {"control first", {{id::kSenderName, 0, "\x01X"}}, std::string(kNoName)},
      {"leading space", {{id::kSenderName, 0, " Anna"}}, " Anna"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JamMessage m = JamEchoMessage("x", kNewer);
    // Replaces all the subfields, the sender's name "x" included, so the case alone decides what
    // the walk finds.
    m.subfields = c.subfields;
    const auto base = JamBuilder().Add(m).Build();
    Walked w;
    WalkBytes(base.jhr, w);
    EXPECT_FALSE(w.result.damaged);
    EXPECT_EQ(w.names(), std::vector<std::string>{c.tallied});
  }
}

// The sender's name is judged by the same first-byte rule as a Squish from-name, after
// it is cut to 36 bytes and at its NUL.
TEST(JamWalk, NameCaptureFollowsTheCharset) {
  // The NUL case shows the order of steps: cut at the NUL, only the lead byte 0xC3 remains, an
  // incomplete sequence, so there is no name. 0xC1 0x81 would decode to 0x41, a plain "A", but in
  // an overlong form that UTF-8 forbids.
  const struct {
    const char* what;
    Charset charset;
    std::string sender;
    std::string tallied;
  } cases[] = {
      {"CP866 Cyrillic", Charset::kCp866, "\x88\xA2\xA0\xAD", "\x88\xA2\xA0\xAD"},
      {"CP866 shade", Charset::kCp866, "\xB1x", std::string(kNoName)},
      {"UTF-8 letter", Charset::kUtf8, "\xC3\x84rger", "\xC3\x84rger"},
      {"UTF-8 cut by NUL", Charset::kUtf8, std::string("\xC3\0\x84", 3), std::string(kNoName)},
      {"UTF-8 overlong", Charset::kUtf8, "\xC1\x81", std::string(kNoName)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    JamMessage m = JamEchoMessage("x", kNewer);
    m.subfields = {{id::kSenderName, 0, c.sender}};
    const auto base = JamBuilder().Add(m).Build();
    Walked w;
    // Must come before the walk, which tallies each name as it meets it.
    w.writers.UseFirstByteRule(FirstByteRule(c.charset));
    WalkBytes(base.jhr, w);
    EXPECT_EQ(w.names(), std::vector<std::string>{c.tallied});
  }
}

TEST(JamWalk, EmptyBaseIsTheFixedHeaderAlone) {
  const auto base = JamBuilder().Build();
  // The walk starts right behind the fixed header, so with 1024 bytes it is at the end at once,
  // which is a clean end and not damage.
  ASSERT_EQ(base.jhr.size(), 1024u);
  Walked w;
  WalkBytes(base.jhr, w);
  EXPECT_FALSE(w.result.damaged);
  EXPECT_EQ(w.result.count, 0);
}

TEST(JamWalk, DamageEndsTheWalkWithTheHeadersBefore) {
  const auto sound = JamBuilder()
                         .Add(JamEchoMessage("A", kNewer))
                         .Add(JamEchoMessage("B", kNewer))
                         .Add(JamEchoMessage("C", kNewer))
                         .Build();
  // Offsets taken from the sound base stay valid in the copies, since each case patches in place,
  // cuts or appends.
  const uint32_t second = sound.header_offsets[1];
  const uint32_t third = sound.header_offsets[2];
  // `count` is the number of headers before the damage. Raising the second header's subfield
  // length by 4 leaves 4 bytes after its last subfield, too few for another subfield header, so
  // only A counts. Thirty trailing bytes are too short for a header; 76 zeros are long enough but
  // lack the signature.
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
    int64_t count;
  } cases[] = {
      {"fixed signature", [](Bytes& b) { testing::PatchByte(b, 3, 1); }, 0},
      {"fixed header short", [](Bytes& b) { testing::Cut(b, 1023); }, 0},
      {"header signature", [&](Bytes& b) { testing::PatchByte(b, second + 1, 'a'); }, 1},
      {"subfields past the end", [&](Bytes& b) { testing::PatchLe32(b, third + 8, 0x7FFFFFFF); }, 2},
      {"subfields shorter than their length",
       [&](Bytes& b) { testing::PatchLe32(b, second + 8, testing::ReadLe32(b, second + 8) + 4); }, 1},
      {"subfield longer than its header's room",
       [&](Bytes& b) { testing::PatchLe32(b, second + 76 + 4, 0xFFFFFFF0); }, 1},
      {"trailing bytes after the last header", [](Bytes& b) { b.resize(b.size() + 30, 0); }, 3},
      {"zeros where a header should be", [](Bytes& b) { b.resize(b.size() + 76, 0); }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so that damages do not add up.
    Bytes bytes = sound.jhr;
    c.damage(bytes);
    Walked w;
    WalkBytes(bytes, w);
    EXPECT_TRUE(w.result.damaged);
    EXPECT_EQ(w.result.count, c.count);
    // The three senders differ, so this equals the count only if the damaged header's writer was
    // not tallied before its subfields were checked.
    EXPECT_EQ(w.writers.writerCount(), static_cast<uint64_t>(c.count));
  }
}

TEST(JamWalk, CutAtEveryLengthCountsOnlyWholeHeaders) {
  const auto base = JamBuilder()
                        .Add(JamEchoMessage("A", kNewer))
                        .AddDeleted(JamEchoMessage("Gone", kNewer))
                        .Add(JamEchoMessage("B", kNewer))
                        .Build();
  // Each header ends where the next begins, and the last one at the end of the file. ends[0]
  // closes A, ends[1] the deleted one, ends[2] B.
  std::vector<size_t> ends;
  for (size_t i = 1; i < base.header_offsets.size(); ++i) ends.push_back(base.header_offsets[i]);
  ends.push_back(base.jhr.size());
  for (size_t length = 0; length <= base.jhr.size(); ++length) {
    Bytes bytes = base.jhr;
    testing::Cut(bytes, length);
    Walked w;
    WalkBytes(bytes, w);
    // A cut exactly behind the fixed header or behind any header cannot be told from a shorter
    // base, so it is not damage.
    const bool at_end = length == 1024 || std::find(ends.begin(), ends.end(), length) != ends.end();
    // The deleted header adds nothing: a cut at ends[1] gives 1, the same as at ends[0], and only
    // ends[2] brings 2.
    const int64_t expected = length >= ends[2] ? 2 : length >= ends[0] ? 1 : 0;
    ASSERT_EQ(w.result.count, expected) << "cut at " << length;
    ASSERT_EQ(w.writers.writerCount(), static_cast<uint64_t>(expected)) << "cut at " << length;
    ASSERT_EQ(w.result.damaged, !at_end) << "cut at " << length;
  }
}

// Uses 3000 messages so that the file takes several block reads. The undamaged reference walk,
// with no read failing, tells how many reads there are; each of them is then made to fail in turn.
TEST(JamWalk, FailingReadEndsTheWalkAsDamage) {
  JamBuilder builder;
  for (int i = 0; i < 3000; ++i) builder.Add(JamEchoMessage("W" + std::to_string(i % 7), kNewer));
  const auto base = builder.Build();
  testing::FailingSource whole(base.jhr, 0);
  Walked reference;
  Walk(whole, reference);
  ASSERT_FALSE(reference.result.damaged);
  ASSERT_EQ(reference.result.count, 3000);
  // Guards the loop below: with fewer reads it would hardly test a failure in the middle of the
  // file.
  ASSERT_GT(whole.reads(), 2);
  for (int n = 1; n <= whole.reads(); ++n) {
    SCOPED_TRACE(n);
    testing::FailingSource flaky(base.jhr, n);
    Walked w;
    Walk(flaky, w);
    EXPECT_TRUE(w.result.damaged);
    // Even the last read brings headers, so its failure must cost at least one message.
    EXPECT_LT(w.result.count, 3000);
  }
}

using testing::ViewSource;

// A source that cannot tell its size ends at the first read that gives nothing.
class SizelessSource : public MemoryByteSource {
 public:
  using MemoryByteSource::MemoryByteSource;
  // Without a size the walk has to probe: one byte at the next header's place to find the end, and
  // the last byte of the subfields to see that they are all there.
  std::optional<uint64_t> Size() override { return std::nullopt; }
};

TEST(JamWalk, ViewsAndSizelessSourcesWalkLikeCopies) {
  // B is older than the last run, so the whole base gives 3 messages but 2 writers and the two
  // figures are compared independently.
  const auto base = JamBuilder()
                        .Add(JamEchoMessage("A", kNewer))
                        .Add(JamEchoMessage("B", JamDate(1995, 1, 1, 0, 0, 0)))
                        .Add(JamEchoMessage("C", kNewer))
                        .Build();
  for (size_t length = 0; length <= base.jhr.size(); ++length) {
    Bytes bytes = base.jhr;
    testing::Cut(bytes, length);
    Walked copied, viewed, sizeless;
    WalkBytes(bytes, copied);
    ViewSource views(bytes);
    Walk(views, viewed);
    SizelessSource unsized(bytes);
    Walk(unsized, sizeless);
    for (const Walked* w : {&viewed, &sizeless}) {
      ASSERT_EQ(w->result.damaged, copied.result.damaged) << length;
      ASSERT_EQ(w->result.count, copied.result.count) << length;
      ASSERT_EQ(w->writers.writerCount(), copied.writers.writerCount()) << length;
    }
  }
}

// Makes the comparison independent of the order of the entries and copies the viewed texts. A text
// listed twice would keep only its last total.
std::map<std::string, uint64_t> AsMap(const std::vector<std::pair<std::string_view, uint64_t>>& entries) {
  std::map<std::string, uint64_t> map;
  for (const auto& [text, total] : entries) map[std::string(text)] = total;
  return map;
}

// The extra tally of the web reports gets the receiver and the subject from their
// subfields, cut to the widths of the Squish fields, and each writer its text length.
TEST(JamWalk, HandsNewerMessagesToTheExtraTally) {
  auto message = [](const std::string& from, const std::string& to, const std::string& subject, int hour,
                    const std::string& text) {
    JamMessage m = JamEchoMessage(from, JamDate(1995, 9, 1, hour, 0, 0));  // a Friday
    m.subfields = {{id::kSenderName, 0, from}, {id::kReceiverName, 0, to}, {id::kSubject, 0, subject}};
    m.text = text;
    return m;
  };
  // Has neither a receiver nor a subject subfield; both must then be tallied as empty texts, not
  // skipped.
  JamMessage no_receiver = message("Carl", "x", "", 5, "");
  no_receiver.subfields = {{id::kSenderName, 0, "Carl"}};
  JamMessage old = message("Old", "Bob", "Plans", 12, "ignored");
  old.date_processed = JamDate(1990, 1, 1, 0, 0, 0);
  const auto base = JamBuilder()
                        .Add(message("Anna", "Bob", "Re: Plans", 0, "12345"))
                        .Add(message("Anna", "All", "Plans", 23, "1"))
                        .Add(message("\x81rger", std::string(100, 't'), std::string(100, 's'), 23, ""))
                        .Add(message("Dora", std::string("Al\0l", 4), std::string("Pl\0ans", 6), 23, "xy"))
                        .Add(no_receiver)
                        .Add(old)
                        .Build();
  WriterList writers;
  DayTally days(70);
  ExtraTally extra;
  extra.AreaBegun("area.JHR");
  MemoryByteSource source(base.jhr);
  const JamWalkResult walk = WalkJamHeaders(source, PackLastRun(1, 1, 95, 0, 0, 0), writers, days, &extra);
  extra.AreaEnded(walk.count, walk.damaged);
  ASSERT_FALSE(walk.damaged);
  ASSERT_EQ(extra.areas().size(), 1u);
  EXPECT_EQ(extra.areas()[0].format, AreaFormat::kJam);
  // The old message is in the count of 6 but not in the 5 newer ones, nor in any hour, receiver or
  // subject below.
  EXPECT_EQ(extra.areas()[0].messages, 6);
  EXPECT_EQ(extra.areas()[0].newer, 5u);
  EXPECT_EQ(extra.hours()[0], 1u);
  EXPECT_EQ(extra.hours()[23], 3u);
  EXPECT_EQ(extra.hours()[5], 1u);
  // All five newer messages fall on the Friday, so index 4 means that the week starts with Monday
  // at 0.
  EXPECT_EQ(extra.weekdays()[4], 5u);
  EXPECT_EQ(AsMap(extra.receivers().Entries()),
            (std::map<std::string, uint64_t>{{"Bob", 1}, {"All", 1}, {std::string(36, 't'), 1}, {"Al", 1}, {"", 1}}));
  // "Re: Plans" and "Plans" make one subject with 2 messages, so the reply prefix is dropped. The
  // 100 bytes of 's' are cut to 72, and "Pl" ends at its NUL.
  EXPECT_EQ(AsMap(extra.subjects().Entries()),
            (std::map<std::string, uint64_t>{{"Plans", 2}, {std::string(72, 's'), 1}, {"Pl", 1}, {"", 1}}));
  ASSERT_EQ(writers.entries().size(), 4u);
  EXPECT_EQ(writers.entries()[0].Name(), "Anna");
  // Anna's two texts of 5 and 1 bytes. No text file is given here, so the lengths come from the
  // headers.
  EXPECT_EQ(writers.entries()[0].text_bytes, 6u);
  EXPECT_EQ(writers.entries()[1].Name(), kNoName);
  EXPECT_EQ(writers.entries()[2].Name(), "Dora");
  EXPECT_EQ(writers.entries()[2].text_bytes, 2u);
  // Without the extra tally no text bytes are summed.
  WriterList plain;
  DayTally plain_days(70);
  MemoryByteSource again(base.jhr);
  (void)WalkJamHeaders(again, PackLastRun(1, 1, 95, 0, 0, 0), plain, plain_days);
  EXPECT_EQ(plain.entries()[0].text_bytes, 0u);
}

// One area walked as a run with a web report walks it: the writers, the days and the
// extra tally, which reads the texts where it is given the .JDT.
struct WebWalk {
  // Declared before `extra`, which is handed its address: members are destroyed in reverse order,
  // so the list outlives the tally.
  WriterList writers;
  DayTally days{70};
  ExtraTally extra;
  // Begins the area here and Walk ends it, so one object serves one walk.
  WebWalk() {
    extra.UseWriterList(&writers);
    extra.AreaBegun("area.JHR");
  }
  JamWalkResult Walk(ByteSource& headers, ByteSource* texts) {
    const JamWalkResult walk = WalkJamHeaders(headers, PackLastRun(1, 1, 95, 0, 0, 0), writers, days, &extra, texts);
    extra.AreaEnded(walk.count, walk.damaged);
    return walk;
  }
};

// With the .JDT the texts' facts come from it, the PID, MSGID and originating address
// from their subfields; without it only the subfields tell.
TEST(JamWalk, ReadsTheTextsFromTheTextFile) {
  auto message = [](const std::string& from, std::vector<testing::JamSubfield> extra, const std::string& text) {
    JamMessage m = JamEchoMessage(from, JamDate(1995, 9, 1, 12, 0, 0));
    // With the MSGID gone, Anna's network can come only from her origin line and Bob's only from
    // his address subfield.
    if (!extra.empty()) m.subfields.pop_back();  // its MSGID
    m.subfields.insert(m.subfields.end(), extra.begin(), extra.end());
    m.text = text;
    return m;
  };
  const auto base = JamBuilder()
                        .Add(message("Anna", {{id::kPid, 0, "JamEd 2"}}, "> q\rmine\r * Origin: A (1:234/5)\r"))
                        .Add(message("Bob", {{id::kOAddress, 0, "2:5030/7"}}, "x\r--- Tear 1\r"))
                        .Add(message("Carl", {}, "plain"))
                        .Build();
  for (const bool with_texts : {true, false}) {
    SCOPED_TRACE(with_texts ? "with the .JDT" : "without it");
    WebWalk web;
    ExtraTally& extra = web.extra;
    ViewSource headers(base.jhr);
    MemoryByteSource texts(base.jdt);
    const JamWalkResult walk = web.Walk(headers, with_texts ? &texts : nullptr);
    ASSERT_FALSE(walk.damaged);
    // Her text has three lines, but the origin line is not counted: "> q" is the quoted one and
    // "mine" the other.
    EXPECT_EQ(extra.LinesOf("Anna").lines, with_texts ? 2u : 0u);
    EXPECT_EQ(extra.LinesOf("Anna").quoted, with_texts ? 1u : 0u);
    // A last line without a closing carriage return still counts.
    EXPECT_EQ(extra.LinesOf("Carl").lines, with_texts ? 1u : 0u);
    // Found in both rounds, as the PID is a subfield; its version "2" is not part of the name.
    // Bob's tear line below is in the text alone.
    EXPECT_EQ(extra.programs().Find("JamEd"), 1u);
    EXPECT_EQ(extra.programs().Find("Tear"), with_texts ? 1u : 0u);
    // Carl's MSGID subfield, Bob's originating address, Anna's origin line in the text.
    std::unordered_map<uint32_t, uint64_t> nets = {{(2u << 16) | 9999u, 1}, {(2u << 16) | 5030u, 1}};
    // The key is the zone in the upper 16 bits and the net in the lower: 1:234 gives 65536 + 234 =
    // 65770. Without the text Anna belongs to no network.
    if (with_texts) nets[(1u << 16) | 234u] = 1;
    EXPECT_EQ(extra.networks(), nets);
  }
}

// A damaged header may claim gigabytes of text in the .JDT. A reader that copies makes
// room only for what the file can hold: that text is not read, the others are.
TEST(JamWalk, AHeaderClaimingGigabytesOfTextIsNotMadeRoomFor) {
  JamMessage claims = JamEchoMessage("Claims", JamDate(1995, 9, 1, 12, 0, 0));
  claims.text = "one\r";
  JamMessage after = JamEchoMessage("After", JamDate(1995, 9, 2, 12, 0, 0));
  after.text = "> q\rmine\r";
  auto base = JamBuilder().Add(claims).Add(after).Build();
  // Claims 1.5 GiB for a text of 4 bytes. The header itself stays well formed, so the walk over
  // the headers must not end here.
  testing::PatchLe32(base.jhr, base.header_offsets[0] + jam::kHdrTextLength, 0x60000000);
  WebWalk web;
  const ExtraTally& extra = web.extra;
  ViewSource headers(base.jhr);
  // No read is made to fail; this source is used because it records the largest read asked of it.
  testing::FailingSource texts(base.jdt, 0);
  const JamWalkResult walk = web.Walk(headers, &texts);
  EXPECT_EQ(walk.count, 2);
  EXPECT_LT(texts.largest_read(), size_t{1} << 20);  // a block of reads, no more
  // The 4 bytes of the text do exist, but a text that the file cannot hold at its claimed length
  // counts as not read at all.
  EXPECT_EQ(extra.LinesOf("Claims").lines, 0u);
  EXPECT_EQ(extra.LinesOf("After").lines, 2u);
  EXPECT_EQ(extra.LinesOf("After").quoted, 1u);
}

}  // namespace
}  // namespace vuno::scan
