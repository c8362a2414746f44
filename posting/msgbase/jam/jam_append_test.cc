// Appends into JAM bases: into empty, small and large bases and into bases kept the way
// other JAM software keeps them, read back by the test reader; unsound bases refused
// untouched; the N-th change failing, the process killed before or after each change,
// four processes at once, and a lock held elsewhere for the whole wait.
#include "posting/msgbase/jam/jam_append.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "posting/msgbase/jam/jam_files.h"
#include "posting/msgbase/message_base.h"
#include "posting/msgbase/msgbase_test_support.h"
#include "testing/jam_builder.h"
#include "testing/jam_reader.h"
#include "testing/temp_dir.h"

namespace vuno::msgbase {
namespace {

using test::PostParts;
using testing::Bytes;
using testing::JamBase;
using testing::JamBuilder;
using testing::JamDate;
using testing::JamEchoMessage;
using testing::JamMessage;
using testing::SuffixCase;
namespace id = testing::jam_id;

// Posts messages into JAM bases on disk, reads the files back with the test reader and compares
// them byte by byte and field by field. A shared table of starting bases drives the plain, the
// failing and the killed runs; its entries say how many trailing bytes the append must cut off and
// how many unindexed headers it must index first. Failures and kills come from a wrapper that
// numbers the changes to the files from 1, so one number describes a run. The exit code here must
// differ from 0, 1 and 2, which a child returns when it is not killed.
constexpr int kKilled = 77;

// The two counts are what the tests expect of the append, not input to build. They must be changed
// together with the bytes that build lays down, or the checks look for the new header at the wrong
// offset.
struct BaseCase {
  const char* name;
  std::function<JamBase()> build;
  size_t cut_tail = 0;  // bytes of a header cut short at the end of the .JHR
  size_t completed = 0;  // whole headers no record points at, which the append completes
};

// Message i depends on i alone, so Messages(2) and Messages(3) agree in their first two messages.
// The cases that put a longer base's header file beside a shorter index rely on this.
JamBuilder Messages(size_t count) {
  JamBuilder builder;
  for (size_t i = 0; i < count; ++i) {
    builder.Add(JamEchoMessage("Writer " + std::to_string(i % 5), JamDate(2001, 1, 1, 0, 0, 0) + 60 * i));
  }
  return builder;
}

// A base as other software leaves it: deleted messages, a header grown and written
// anew, gaps, a raised base number, a high-water mark and a stale active count.
JamBase OtherSoftwaresBase() {
  JamBuilder builder = Messages(3);
  // The odd values test that an append adds to the fields it finds and does not recompute them: an
  // active count of 1 must become 2 although more messages are live, and the update counter, at
  // its 32-bit maximum, must wrap to 0.
  builder.SetBaseMessageNumber(500).SetHighWater(199).SetActiveField(1).SetUpdateCounter(0xFFFFFFFF);
  builder.AddDeleted(JamEchoMessage("Gone", JamDate(2001, 2, 1, 0, 0, 0)));
  builder.AddGap().Add(JamEchoMessage("Late", JamDate(2001, 3, 1, 0, 0, 0)));
  builder.Regrow(1, {id::kSeenBy, 0, "240/1 2 3"});
  JamMessage old_style = JamEchoMessage("\x8E" "rger", JamDate(2001, 4, 1, 0, 0, 0));
  old_style.subfields.push_back({id::kKludge, 0, "TZUTC: 0100"});
  builder.Add(old_style);
  return builder.Build();
}

const std::vector<BaseCase>& Bases() {
  // Built once and shared by the tests; the entries hold functions, so a test gets a new base from
  // each call and can damage or extend it freely.
  static const std::vector<BaseCase> cases = {
      {"empty", [] { return JamBuilder().Build(); }},
      {"one message", [] { return Messages(1).Build(); }},
      {"many messages", [] { return Messages(40).Build(); }},
      {"kept by other software", OtherSoftwaresBase},
      {"unreferenced text at the end", [] {
         JamBase b = Messages(2).Build();
         // The append starts at the size of the text file, so the new text goes behind these 17
         // bytes and they stay as they are.
         b.jdt.resize(b.jdt.size() + 17, 'x');
         return b;
       }},
      {"whole header no record points at", [] {
         JamBase b = Messages(2).Build();
         const JamBase three = Messages(3).Build();
         // Header and text of the third message are in place but the index still has two records,
         // as when a writer dies after syncing its header. The append must index that message
         // before adding its own.
         b.jhr = three.jhr;  // the third header, never indexed
         b.jdt = three.jdt;
         return b;
       }, 0, 1},
      {"two whole headers no record points at, then one cut short", [] {
         JamBase b = Messages(2).Build();
         const JamBase five = Messages(5).Build();
         // Index 4 is the fifth header, of which 50 bytes are kept. Headers three and four are
         // whole and have no index record, which gives the expected 50 bytes to cut and 2 headers
         // to complete.
         b.jhr.assign(five.jhr.begin(), five.jhr.begin() + static_cast<std::ptrdiff_t>(five.header_offsets[4] + 50));
         b.jdt = five.jdt;
         return b;
       }, 50, 2},
      {"whole header whose text is not all in the text file", [] {
         JamBase b = Messages(2).Build();
         const JamBase three = Messages(3).Build();
         b.jhr = three.jhr;
         b.jdt = three.jdt;
         // One missing byte makes the third header's text end past the text file, so the header is
         // not completed. It is whole, though, so it is not cut off either, and the new header
         // goes behind it.
         b.jdt.pop_back();
         return b;
       }},
      {"a header whose text runs into a later writer's, then one to complete", [] {
         JamBase b = Messages(4).Build();
         // Two records of 8 bytes remain, which leaves headers 2 and 3, counted from 0, without a
         // record.
         b.jdx.resize(16);
         const testing::JamRead read = testing::ReadJam(b.jhr, b.jdt, b.jdx);
         // The text length at byte 64 of header 2 is raised by 3, so its text overlaps the start
         // of the next one and the header must be passed over.
         testing::PatchLe32(b.jhr, b.header_offsets[2] + 64,
                            static_cast<uint32_t>(read.headers[2].message.text.size() + 3));
         // Header 3 takes over the number of the header passed over, because it will get that
         // one's index record; with its own number it would not fit the record and would not be
         // completed either.
         testing::PatchLe32(b.jhr, b.header_offsets[3] + 48, read.headers[2].message.message_number);
         return b;
       }, 0, 1},
      {"whole header with another number than its record would give", [] {
         JamBase b = Messages(2).Build();
         const JamBase three = Messages(3).Build();
         b.jhr = three.jhr;
         b.jdt = three.jdt;
         // A message number follows from the place of its index record. A header carrying another
         // number cannot take the next record without contradicting it, so it is left alone and
         // nothing is completed.
         testing::PatchLe32(b.jhr, three.header_offsets[2] + 48, 7);
         return b;
       }},
      {"deleted whole header no record points at", [] {
         JamBase b = Messages(2).Build();
         JamBuilder three = Messages(2);
         // The deleted message is whole and has its text, yet the case expects no completion: a
         // deletion must not be turned back into an indexed message.
         three.AddDeleted(JamEchoMessage("Gone", JamDate(2001, 2, 1, 0, 0, 0)));
         const JamBase built = three.Build();
         b.jhr = built.jhr;
         b.jdt = built.jdt;
         return b;
       }},
      {"header cut short at the end", [] {
         JamBase b = Messages(2).Build();
         const JamBase three = Messages(3).Build();
         // The shorter header file ends exactly where the third header of the longer one begins,
         // so its size serves as the start of the 90 bytes copied.
         b.jhr.insert(b.jhr.end(), three.jhr.begin() + static_cast<std::ptrdiff_t>(b.jhr.size()),
                      three.jhr.begin() + static_cast<std::ptrdiff_t>(b.jhr.size() + 90));
         return b;
       }, 90},
      {"fixed part cut short at the end", [] {
         JamBase b = Messages(1).Build();
         // Six bytes are too few even for the fixed part of a message header, so no length can be
         // read from it; the append must still recognise the start of a header and cut it off.
         b.jhr.insert(b.jhr.end(), {'J', 'A', 'M', 0, 1, 0});
         return b;
       }, 6},
  };
  return cases;
}

// Each object has its own temporary directory, so runs inside the loops cannot see one another's
// files. The path carries no suffix, since posting has to find the files by itself.
struct Files {
  testing::TempDir dir;
  std::string path() const { return dir.Path("echo"); }
  void Put(const JamBase& base, SuffixCase suffix = SuffixCase::kUpper) const {
    ASSERT_TRUE(base.Write(path(), suffix));
  }
  JamBase Get(SuffixCase suffix = SuffixCase::kUpper) const { return testing::ReadJamFiles(path(), suffix); }
};

::testing::AssertionResult SameBase(const JamBase& actual, const JamBase& expected) {
  // The tuples hold pointers, so the files are compared without being copied. The first one that
  // differs is named and ends the comparison.
  for (const auto& [name, a, e] : {std::tuple{"jhr", &actual.jhr, &expected.jhr},
                                   std::tuple{"jdt", &actual.jdt, &expected.jdt},
                                   std::tuple{"jdx", &actual.jdx, &expected.jdx}}) {
    const ::testing::AssertionResult same = test::SameBytes(*a, *e);
    if (!same) return ::testing::AssertionFailure() << name << ": " << same.message();
  }
  return ::testing::AssertionSuccess();
}

std::vector<std::string> Problems(const JamBase& b) { return testing::JamProblems(b.jhr, b.jdt, b.jdx); }

// Takes the text up to its first zero byte, so parts.text must contain one; the terminator is not
// part of the text stored in the base.
std::string TextOf(const PostParts& parts) {
  return std::string(reinterpret_cast<const char*>(parts.text.data()));
}

// The base after one correct append of `parts` to `before`.
// `completed` whole headers after the last indexed one were indexed before it.
void ExpectAppended(const JamBase& before, const JamBase& after, const PostParts& parts, size_t cut_tail,
                    const std::string& subject = "The Best Of...", size_t completed = 0) {
  ASSERT_EQ(Problems(after), std::vector<std::string>{});
  const testing::JamRead old_read = testing::ReadJam(before.jhr, before.jdt, before.jdx);
  const testing::JamRead read = testing::ReadJam(after.jhr, after.jdt, after.jdx);
  // Every byte before the new parts is kept, the fixed header's reserved area included.
  const size_t header_end = before.jhr.size() - cut_tail;
  // Bytes 8 to 15 of the fixed header hold the update counter and the active count, the two fields
  // an append changes. The three comparisons go around them, and this one also covers the old
  // message headers.
  EXPECT_TRUE(std::equal(before.jhr.begin() + 24, before.jhr.begin() + static_cast<std::ptrdiff_t>(header_end),
                         after.jhr.begin() + 24));
  EXPECT_TRUE(std::equal(before.jhr.begin(), before.jhr.begin() + 8, after.jhr.begin()));
  EXPECT_TRUE(std::equal(before.jhr.begin() + 16, before.jhr.begin() + 24, after.jhr.begin() + 16));
  EXPECT_TRUE(std::equal(before.jdt.begin(), before.jdt.end(), after.jdt.begin()));
  // An index record has 8 bytes, so completing two headers and adding one message makes the index
  // grow by 24.
  ASSERT_EQ(after.jdx.size(), before.jdx.size() + 8 * (completed + 1));
  EXPECT_TRUE(std::equal(before.jdx.begin(), before.jdx.end(), after.jdx.begin()));
  EXPECT_EQ(read.fixed.active, old_read.fixed.active + completed + 1);
  // All headers completed together raise the counter once, and the new message raises it once
  // more, while the active count grows by one for each message. Two completed headers give 2 here
  // and 3 above.
  EXPECT_EQ(read.fixed.update_counter, old_read.fixed.update_counter + (completed == 0 ? 1 : 2));
  EXPECT_EQ(read.fixed.reserved, old_read.fixed.reserved);

  ASSERT_FALSE(read.headers.empty());
  const testing::JamReadHeader& added = read.headers.back();
  EXPECT_EQ(added.offset, header_end);
  EXPECT_EQ(read.index.back().header_offset, header_end);
  // The header keeps the name as "All", but the CRC in the index is that of the lower-case name,
  // so readers can find a receiver whatever the case.
  EXPECT_EQ(read.index.back().receiver_crc, testing::JamCrc("all", false));
  const JamMessage& m = added.message;
  EXPECT_EQ(m.subfields, (std::vector<testing::JamSubfield>{{id::kSenderName, 0, "VUNO Version 0.13B"},
                                                             {id::kReceiverName, 0, "All"},
                                                             {id::kSubject, 0, subject},
                                                             {id::kOAddress, 0, "2:240/1234"},
                                                             {id::kMsgId, 0, "2:240/1234"},
                                                             {id::kPid, 0, "VUNO Ver 0.13B"},
                                                             {id::kKludge, 0, "CHRS: IBMPC 2"}}));
  EXPECT_EQ(m.text, TextOf(parts));
  // The text begins at the old size of the text file, behind any text that no header refers to.
  EXPECT_EQ(m.text_offset, before.jdt.size());
  EXPECT_EQ(m.date_written, JamDate(1995, 9, 1, 12, 0, 0));
  EXPECT_EQ(m.date_processed, m.date_written);
  EXPECT_EQ(m.date_received, 0u);
  EXPECT_EQ(m.attribute, testing::kJamLocal | testing::kJamTypeEcho);
  // Numbers run from the base number by place in the index. With 2 records and 1 completed header,
  // the completed one gets base number + 2 and the new message base number + 3.
  EXPECT_EQ(m.message_number, old_read.fixed.base_number + before.jdx.size() / 8 + completed);
  EXPECT_EQ(m.msgid_crc, testing::JamCrc("2:240/1234", true));
  EXPECT_EQ(m.reply_crc, 0xFFFFFFFFu);
  EXPECT_EQ(m.password_crc, 0xFFFFFFFFu);
  // The messages that were there are there still.
  const std::vector<JamMessage> old_indexed = old_read.Indexed();
  const std::vector<JamMessage> indexed = read.Indexed();
  ASSERT_EQ(indexed.size(), old_indexed.size() + completed + 1);
  EXPECT_TRUE(std::equal(old_indexed.begin(), old_indexed.end(), indexed.begin()));
  // The completed headers, numbered in turn, in the order of the file.
  for (size_t i = 0; i < completed; ++i) {
    // The completed headers stand right before the new one, which is last. With five headers and
    // two completed, this picks indexes 2 and 3.
    const testing::JamReadHeader& orphan = read.headers[read.headers.size() - 1 - completed + i];
    EXPECT_EQ(indexed[old_indexed.size() + i], orphan.message);
    EXPECT_EQ(orphan.message.message_number, old_read.fixed.base_number + before.jdx.size() / 8 + i);
    EXPECT_EQ(read.index[before.jdx.size() / 8 + i].header_offset, orphan.offset);
  }
}

// The error of opening is checked apart from the result of writing, so a base wrongly refused
// shows up as such and not as a failed write.
TEST(JamAppend, IntoEveryKindOfBase) {
  const PostParts parts = test::PosterParts();
  for (const BaseCase& c : Bases()) {
    SCOPED_TRACE(c.name);
    Files files;
    const JamBase before = c.build();
    files.Put(before);
    const test::PostOutcome outcome = test::PostOnce(files.path(), parts);
    ASSERT_EQ(outcome.area_error, AreaOpenError::kNone);
    ASSERT_EQ(outcome.write, WriteResult::kWritten);
    ExpectAppended(before, files.Get(), parts, c.cut_tail, "The Best Of...", c.completed);
  }
}

TEST(JamAppend, ManyAppendsInTurnStaySound) {
  Files files;
  files.Put(OtherSoftwaresBase(), SuffixCase::kLower);
  for (int i = 0; i < 30; ++i) {
    // Read anew in each turn, so an append is measured against what the one before it left. The
    // first turn also takes the update counter over its wrap to 0.
    const JamBase before = files.Get(SuffixCase::kLower);
    const PostParts parts = test::PosterParts("Post " + std::to_string(i));
    ASSERT_EQ(test::PostOnce(files.path(), parts).write, WriteResult::kWritten);
    ExpectAppended(before, files.Get(SuffixCase::kLower), parts, 0, "Post " + std::to_string(i));
  }
}

// A Squish base wins over a JAM base at the same path. Between two JAM spellings the newer wins,
// and with equal times the upper-case one does.
TEST(JamAppend, FormatAndSpellingChosenByTheFilesPresent) {
  const PostParts parts = test::PosterParts();
  const JamBase jam = Messages(2).Build();
  const testing::SquishBase squish = test::SampleBuilder(2).Build();
  struct Case {
    const char* name;
    bool squish_upper;
    bool squish_lower;
    std::map<std::string, int64_t> jam_times;  // spelling ("JHR"/"jhr") and modification time
    std::string posted_into;                   // "squish", "JHR", "jhr" or "" (refused)
  } cases[] = {
      {"squish only", true, false, {}, "squish"},
      {"squish beside jam: squish", false, true, {{"JHR", 1}}, "squish"},
      {"jam upper", false, false, {{"JHR", 1}}, "JHR"},
      {"jam lower", false, false, {{"jhr", 1}}, "jhr"},
      {"jam both, lower newer", false, false, {{"JHR", 1000}, {"jhr", 2000}}, "jhr"},
      {"jam both, upper newer", false, false, {{"JHR", 2000}, {"jhr", 1000}}, "JHR"},
      {"jam both, same time", false, false, {{"JHR", 1000}, {"jhr", 1000}}, "JHR"},
      {"nothing", false, false, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Files files;
    if (c.squish_upper) {
      ASSERT_TRUE(squish.Write(files.path()));
    }
    if (c.squish_lower) {
      ASSERT_TRUE(squish.Write(files.path(), SuffixCase::kLower));
    }
    for (const auto& [suffix, seconds] : c.jam_times) {
      const SuffixCase spelling = suffix == "JHR" ? SuffixCase::kUpper : SuffixCase::kLower;
      files.Put(jam, spelling);
      // The whole set gets the same time, so the outcome does not hang on which of its files is
      // compared. This must come after Put, since writing the files sets their times again.
      for (const char* ext : {".JHR", ".JDT", ".JDX", ".JLR"}) {
        std::string name = std::string("echo") + ext;
        if (spelling == SuffixCase::kLower) {
          // Lowering the whole name is enough, as "echo" is lower-case already and only the suffix
          // changes.
          for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
        files.dir.SetModifiedTime(name, seconds);
      }
    }
    const test::PostOutcome outcome = test::PostOnce(files.path(), parts);
    if (c.posted_into.empty()) {
      EXPECT_EQ(outcome.area_error, AreaOpenError::kNotFound);
      continue;
    }
    ASSERT_EQ(outcome.write, WriteResult::kWritten);
    for (const auto& [suffix, seconds] : c.jam_times) {
      const JamBase now = files.Get(suffix == "JHR" ? SuffixCase::kUpper : SuffixCase::kLower);
      // Only the set chosen may grow, by one record of 8 bytes. When the message went into the
      // Squish base, neither suffix matches and the JAM index must keep its size.
      EXPECT_EQ(now.jdx.size(), jam.jdx.size() + (suffix == c.posted_into ? 8 : 0)) << suffix;
    }
  }
}

TEST(JamAppend, UnsoundBasesAreRefusedUntouched) {
  const JamBase sound = Messages(3).Build();
  struct Case {
    const char* name;
    // The header offset is at byte 4 of an 8-byte index record, so a patch at 4 in the index
    // damages the first record and one at 12 the second.
    std::function<void(JamBase&)> damage;
  } cases[] = {
      {"short fixed header", [](JamBase& b) { testing::Cut(b.jhr, 1000); }},
      {"no signature", [](JamBase& b) { testing::PatchByte(b.jhr, 1, 'X'); }},
      {"index of part records", [](JamBase& b) { b.jdx.resize(b.jdx.size() + 3, 0); }},
      {"index pointing past the header file", [](JamBase& b) { testing::PatchLe32(b.jdx, 12, 0x00100000); }},
      {"index pointing into the fixed header", [](JamBase& b) { testing::PatchLe32(b.jdx, 4, 16); }},
      {"last indexed header cut", [](JamBase& b) { testing::Cut(b.jhr, b.jhr.size() - 4); }},
      {"last indexed header without signature",
       [&](JamBase& b) { testing::PatchByte(b.jhr, sound.header_offsets[2], 'X'); }},
      {"no header after the last indexed one", [](JamBase& b) { b.jhr.resize(b.jhr.size() + 100, 0x55); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Files files;
    // Damage goes into a copy: the sound base is needed again by the next case, and one of the
    // damaging functions takes its header offsets from it.
    JamBase damaged = sound;
    c.damage(damaged);
    files.Put(damaged);
    const test::PostOutcome outcome = test::PostOnce(files.path(), test::PosterParts());
    EXPECT_EQ(outcome.area_error, AreaOpenError::kNotSound);
    // The refusal alone is not enough: the damaged files must be as they were, with no repair
    // attempted and no tail cut off.
    EXPECT_TRUE(SameBase(files.Get(), damaged));
  }
}

// Real files behind a JamIo that counts every change (write, truncation, sync) from 1
// and may fail one, or end the process right before or after one.
class HookedJamIo : public JamIo {
 public:
  using Trigger = std::function<bool(int n)>;
  explicit HookedJamIo(std::unique_ptr<JamIo> inner) : inner_(std::move(inner)) {}

  // A trigger left unset does nothing. Each is asked with the number of the change about to be
  // made, or just made for kill_after.
  Trigger fail;
  Trigger kill_before;
  Trigger kill_after;
  int* changes = nullptr;  // counted here when set; the io goes away with its area

  // Reads and size queries are not counted, so the number of a change does not shift when the code
  // under test merely looks at the files more often.
  bool Read(JamFile file, uint64_t offset, unsigned char* dst, size_t n) override {
    return inner_->Read(file, offset, dst, n);
  }
  std::optional<uint64_t> Size(JamFile file) override { return inner_->Size(file); }
  bool Write(JamFile file, uint64_t offset, const unsigned char* src, size_t n) override {
    // A failing write may still land in part.
    return Change([&] { return inner_->Write(file, offset, src, n); },
                  [&] { (void)inner_->Write(file, offset, src, n / 2); });
  }
  bool Truncate(JamFile file, uint64_t size) override {
    return Change([&] { return inner_->Truncate(file, size); }, [] {});
  }
  bool Sync(JamFile file) override {
    return Change([&] { return inner_->Sync(file); }, [] {});
  }
  LockResult Lock() override { return inner_->Lock(); }
  void Unlock() override { inner_->Unlock(); }

 private:
  bool Change(const std::function<bool()>& op, const std::function<void()>& partly) {
    // Counted before the triggers are asked, so a change that fails or is never carried out has
    // its number too, and the changes an undo makes afterwards get higher ones.
    ++count_;
    if (changes != nullptr) *changes = count_;
    // _exit ends the process at once, without running destructors or the undo, so the files stay
    // as a crash would leave them.
    if (kill_before && kill_before(count_)) ::_exit(kKilled);
    if (fail && fail(count_)) {
      partly();
      // A failed change returns before kill_after is asked, so that trigger sees only changes that
      // were really attempted.
      return false;
    }
    const bool done = op();
    if (kill_after && kill_after(count_)) ::_exit(kKilled);
    return done;
  }
  int count_ = 0;

  std::unique_ptr<JamIo> inner_;
};

std::unique_ptr<HookedJamIo> Hooked(const std::string& path) {
  OpenedJamFiles files = OpenJamFiles(path);
  // Null when the files cannot be opened; the callers check this before they set a trigger.
  if (files.io == nullptr) return nullptr;
  return std::make_unique<HookedJamIo>(std::move(files.io));
}

// The base once its last `completed` whole headers, which no record points at, are
// indexed and counted: what the poster's layer writes before its own message.
JamBase Completed(const JamBase& before, size_t completed) {
  if (completed == 0) return before;
  JamBase after = before;
  const testing::JamRead read = testing::ReadJam(before.jhr, before.jdt, before.jdx);
  // Counts back from the last whole header, so the headers to complete must be the last ones in
  // the file. An earlier header that was passed over gets no record.
  for (size_t i = read.headers.size() - completed; i < read.headers.size(); ++i) {
    Bytes record(8);
    // The record is put together as the index stores it, the receiver's CRC in bytes 0 to 3 and
    // the header offset in bytes 4 to 7. A header without a receiver counts as having an empty
    // name.
    testing::PatchLe32(record, 0, testing::JamCrc(read.headers[i].message.Subfield(id::kReceiverName).value_or(""), true));
    testing::PatchLe32(record, 4, read.headers[i].offset);
    after.jdx.insert(after.jdx.end(), record.begin(), record.end());
  }
  // Two completed headers raise the counter by 1 but the active count by 2. A header cut short at
  // the end stays in the expected bytes, because completing does not remove it.
  testing::PatchLe32(after.jhr, 8, read.fixed.update_counter + 1);
  testing::PatchLe32(after.jhr, 12, read.fixed.active + static_cast<uint32_t>(completed));
  return after;
}

// Completing headers first takes four changes: the index records and the fixed header,
// each written and synced. One of them failing keeps the new message out as well.
TEST(JamAppend, EveryFailingChangeLeavesTheBaseAsItWas) {
  const PostParts parts = test::PosterParts();
  for (const BaseCase& c : Bases()) {
    SCOPED_TRACE(c.name);
    const JamBase before = c.build();
    // A first run without failures finds out how many changes this base takes, so the loop below
    // covers them all without a fixed number that would have to follow the append.
    int changes = 0;
    {
      Files files;
      files.Put(before);
      auto io = Hooked(files.path());
      ASSERT_NE(io, nullptr);
      io->changes = &changes;
      ASSERT_EQ(test::PostThroughJam(std::move(io), parts).write, WriteResult::kWritten);
    }
    // A message without text already takes six: header, index record and fixed header, each
    // written and synced. Text adds two, a cut-off tail one and completing headers four.
    ASSERT_GE(changes, 6);
    for (int n = 1; n <= changes; ++n) {
      SCOPED_TRACE(n);
      Files files;
      files.Put(before);
      auto io = Hooked(files.path());
      ASSERT_NE(io, nullptr);
      // Exactly one change fails. The undo's own writes have higher numbers and go through, which
      // is what lets the test demand the old bytes back.
      io->fail = [n](int change) { return change == n; };
      const WriteResult result = test::PostThroughJam(std::move(io), parts).write;
      // With one header to complete, no tail and a message with text there are 12 changes: 1 to 4
      // are refused, 5 to 11 fail, and 12 leaves the message written but not flushed.
      const int completion_changes = c.completed == 0 ? 0 : 4;
      if (n == changes) {
        // The last change is the sync of the fixed header: the message is in.
        EXPECT_EQ(result, WriteResult::kNotFlushed);
        ExpectAppended(before, files.Get(), parts, c.cut_tail, "The Best Of...", c.completed);
      } else if (n <= completion_changes) {
        EXPECT_EQ(result, WriteResult::kRefused);
        // A failure during the completion takes back the completion as well, so not even the first
        // of its index records may remain.
        EXPECT_TRUE(SameBase(files.Get(), before));
      } else {
        EXPECT_EQ(result, WriteResult::kFailed);
        // Once completed, the older headers are kept when the new message fails: the undo goes
        // back to the state the append started from, not to the one found on disk.
        EXPECT_TRUE(SameBase(files.Get(), Completed(before, c.completed)));
      }
    }
  }
}

// After a writer died: the problems the test reader may still find are a header cut
// short at the very end, which the next append cuts off, and those the base had before.
bool OnlyACutHeaderAtTheEnd(const JamBase& b, const JamBase& before) {
  const std::vector<std::string> old_problems = Problems(before);
  for (const std::string& problem : Problems(b)) {
    // Matched by the words of the test reader's report, so a change of that wording has to be made
    // here too, or a harmless cut header will count as damage.
    if (problem.find("cannot be read whole") == std::string::npos &&
        std::find(old_problems.begin(), old_problems.end(), problem) == old_problems.end()) {
      return false;
    }
  }
  return true;
}

std::vector<JamMessage> HeadersToComplete(const JamBase& b) {
  std::vector<JamMessage> messages;
  // The size of the text file goes along because a header qualifies only if its text is there in
  // full.
  for (const testing::JamReadHeader& h : testing::HeadersToComplete(testing::ReadJam(b.jhr, b.jdt, b.jdx), b.jdt.size())) {
    messages.push_back(h.message);
  }
  return messages;
}

// A writer killed before or after any change, also while it completes headers another
// writer died before indexing: the next append completes every whole header with its
// text in place (the killed writer's own message too, once its header is on disk) and
// puts its message behind them.
TEST(JamAppend, KilledBeforeOrAfterEachChangeLeavesABaseTheNextAppendCompletes) {
  const PostParts parts = test::PosterParts("Killed");
  const PostParts next = test::PosterParts("Next");
  for (const BaseCase& c : Bases()) {
    SCOPED_TRACE(c.name);
    const JamBase before = c.build();
    const size_t old_count = testing::ReadJam(before.jhr, before.jdt, before.jdx).Indexed().size();
    // A base that takes fewer changes than n lets the child finish and exit with 0, which is
    // accepted below; the checks then describe a second append after a complete one.
    for (int n = 1; n <= 12; ++n) {
      for (bool after : {false, true}) {
        SCOPED_TRACE(std::to_string(n) + (after ? " after" : " before"));
        Files files;
        files.Put(before);
        // The append runs in a child because the trigger ends the whole process; the parent stays
        // alive to examine the files.
        const int code = test::RunInChild([&] {
          auto io = Hooked(files.path());
          // A separate code for files that did not open, so the failure message tells it from a
          // write that failed, which gives 1.
          if (io == nullptr) return 2;
          (after ? io->kill_after : io->kill_before) = [n](int change) { return change == n; };
          return test::PostThroughJam(std::move(io), parts).write == WriteResult::kWritten ? 0 : 1;
        });
        ASSERT_TRUE(code == kKilled || code == 0) << code;
        const JamBase left = files.Get();
        EXPECT_TRUE(OnlyACutHeaderAtTheEnd(left, before)) << ::testing::PrintToString(Problems(left));
        const testing::JamRead left_read = testing::ReadJam(left.jhr, left.jdt, left.jdx);
        const auto left_indexed = left_read.Indexed();
        ASSERT_GE(left_indexed.size(), old_count);
        // At most the headers waiting for completion and the killed writer's own message can have
        // been indexed before it died.
        ASSERT_LE(left_indexed.size(), old_count + c.completed + 1);
        // Worked out before the next append runs, since that append indexes these headers and
        // would leave nothing to compare with.
        const std::vector<JamMessage> to_complete = HeadersToComplete(left);
        // True whether or not the header was indexed. The text is synced before the header is
        // written, so a whole header with text means the message can be saved.
        const bool killed_on_disk = std::any_of(left_read.headers.begin(), left_read.headers.end(), [](const auto& h) {
          return h.message.Subfield(id::kSubject) == "Killed" && !h.message.text.empty();
        });

        ASSERT_EQ(test::PostOnce(files.path(), next).write, WriteResult::kWritten);
        const JamBase done = files.Get();
        EXPECT_EQ(Problems(done), std::vector<std::string>{});
        const testing::JamRead done_read = testing::ReadJam(done.jhr, done.jdt, done.jdx);
        const auto indexed = done_read.Indexed();
        // Records already there, headers completed and the new message, in that order. The two
        // comparisons below check the order, not just the sum.
        ASSERT_EQ(indexed.size(), left_indexed.size() + to_complete.size() + 1);
        EXPECT_TRUE(std::equal(left_indexed.begin(), left_indexed.end(), indexed.begin()));
        EXPECT_TRUE(std::equal(to_complete.begin(), to_complete.end(), indexed.begin() + left_indexed.size()));
        EXPECT_EQ(indexed.back().Subfield(id::kSubject), "Next");
        // Exactly one if its header got to disk, so the message is neither lost nor indexed twice;
        // none if the writer died earlier.
        EXPECT_EQ(std::count_if(indexed.begin(), indexed.end(),
                                [](const JamMessage& m) { return m.Subfield(id::kSubject) == "Killed"; }),
                  killed_on_disk ? 1 : 0);
        // Measured from the count the killed writer left, not from the number of index records. If
        // it died between its index record and the fixed header, the count is one behind the
        // index, and the next append adds to it as it stands.
        EXPECT_EQ(done_read.fixed.active, testing::ReadJam(left.jhr, left.jdt, left.jdx).fixed.active +
                                              to_complete.size() + 1);
        // Nothing may be left over for a further append to complete, or the same message could be
        // indexed a second time.
        EXPECT_TRUE(HeadersToComplete(done).empty());
      }
    }
  }
}

TEST(JamAppend, FourProcessesAppendingAtOnceLoseNoMessage) {
  constexpr int kPerProcess = 25;
  Files files;
  const JamBase before = OtherSoftwaresBase();
  files.Put(before, SuffixCase::kLower);
  // The writers run as separate processes, since it is the lock on the file that has to keep them
  // apart, not anything shared in memory.
  const std::vector<pid_t> children = test::StartPosters(files.path(), {"A ", "B ", "C ", "D "}, kPerProcess);
  for (pid_t pid : children) ASSERT_GT(pid, 0);
  for (pid_t pid : children) EXPECT_EQ(test::WaitExit(pid), 0);

  const JamBase after = files.Get(SuffixCase::kLower);
  EXPECT_EQ(Problems(after), std::vector<std::string>{});
  const testing::JamRead old_read = testing::ReadJam(before.jhr, before.jdt, before.jdx);
  const testing::JamRead read = testing::ReadJam(after.jhr, after.jdt, after.jdx);
  EXPECT_EQ(read.fixed.active, old_read.fixed.active + 4 * kPerProcess);
  // The old counter is 0xFFFFFFFF, so 100 appends must end at 99. Two writers that read the same
  // state would leave a lower value.
  EXPECT_EQ(read.fixed.update_counter, old_read.fixed.update_counter + 4 * kPerProcess);
  const auto indexed = read.Indexed();
  const size_t old_count = old_read.Indexed().size();
  ASSERT_EQ(indexed.size(), old_count + 4 * kPerProcess);
  std::map<std::string, int> seen;
  std::map<char, int> next_of;
  for (size_t i = old_count; i < indexed.size(); ++i) {
    const std::string subject = indexed[i].Subfield(id::kSubject).value_or("");
    ++seen[subject];
    // Behind the two-character prefix stands the number of the post, so "B 7" must be the eighth
    // from its process. The processes may interleave in any way, but the messages of one keep
    // their order.
    EXPECT_EQ(std::stoi(subject.substr(2)), next_of[subject[0]]++) << subject;
  }
  // With the total checked above, 100 different subjects mean that no message was lost and none
  // stored twice.
  EXPECT_EQ(seen.size(), 4u * kPerProcess);
}

TEST(JamAppend, LockHeldElsewhereForTheWholeWaitKeepsTheMessageOut) {
  Files files;
  const JamBase before = Messages(2).Build();
  files.Put(before, SuffixCase::kLower);
  // Writers lock the header file, so holding the lock on echo.jhr is enough to keep them out of
  // the whole base.
  test::LockHolder holder(files.dir.Path("echo.jhr"), std::chrono::milliseconds(0));
  ASSERT_TRUE(holder.holding());
  // The steady clock is used because a change of the system time during the wait would falsify the
  // measurement.
  const auto start = std::chrono::steady_clock::now();
  const test::PostOutcome outcome = test::PostOnce(files.path(), test::PosterParts());
  const auto waited =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  // Opening the area works without the lock; the message is turned away only when the lock is
  // asked for.
  EXPECT_EQ(outcome.area_error, AreaOpenError::kNone);
  EXPECT_EQ(outcome.lock, LockResult::kBusy);
  EXPECT_EQ(outcome.message_error, MessageOpenError::kNotLocked);
  // The wait is 5000 milliseconds; the 100 less leave room for differences between the clocks and
  // rounding, yet still show that the writer did not give up early.
  EXPECT_GE(waited.count(), 4900);
  EXPECT_TRUE(SameBase(files.Get(SuffixCase::kLower), before));
}

}  // namespace
}  // namespace vuno::msgbase
