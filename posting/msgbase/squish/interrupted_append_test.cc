// Appends cut short. A child process appends through a seam that ends it (_exit) right
// before or right after its N-th change of the files, for every N: the base it leaves
// keeps every old message, reads as sound or as a harmless leftover, and the next writer
// completes or writes over what was left. Bases left half appended, built by the test
// builder, show exactly what is completed and what is still refused.
#include "posting/msgbase/squish/interrupted_append.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "posting/msgbase/squish/base_files.h"
#include "posting/msgbase/message_base.h"
#include "posting/msgbase/msgbase_test_support.h"
#include "testing/squish_layout.h"
#include "testing/squish_reader.h"
#include "testing/temp_dir.h"

namespace vuno::msgbase {
namespace {

namespace sq = testing::squish;
using test::PostParts;
using testing::Bytes;
using testing::SquishBase;

// Differs from 0 and 1, the codes the child bodies return themselves, so a child that runs to its
// end without reaching the chosen change is not taken for a killed one.
constexpr int kKilled = 77;  // the exit code of a child the seam ended

// KillingIo hands each change to its triggers and, when it has a log, appends it there, so that
// StageOf can tell from file and offset which part of an append it was. A sync carries offset 0
// like a header write, so the offset means something only together with op.
struct Change {
  enum Op { kWrite, kTruncate, kSync } op;
  BaseFile file;
  uint64_t offset;  // of a write; the new size of a truncation
};

// Real files behind a BaseIo that asks `kill_before` and `kill_after` about every change
// (counted from 1) and ends the process there, as a kill or a crash would.
class KillingIo : public BaseIo {
 public:
  using Trigger = std::function<bool(int n, const Change&)>;
  KillingIo(std::unique_ptr<BaseIo> inner, Trigger kill_before, Trigger kill_after,
            std::vector<Change>* log = nullptr)
      : inner_(std::move(inner)),
        kill_before_(std::move(kill_before)),
        kill_after_(std::move(kill_after)),
        log_(log) {}

  // Reads, sizes and locks go straight through uncounted, so a change's number depends only on the
  // writes, truncations and syncs before it.
  bool Read(BaseFile file, uint64_t offset, unsigned char* dst, size_t n) override {
    return inner_->Read(file, offset, dst, n);
  }
  std::optional<uint64_t> Size(BaseFile file) override { return inner_->Size(file); }
  bool Write(BaseFile file, uint64_t offset, const unsigned char* src, size_t n) override {
    return Apply({Change::kWrite, file, offset},
                 [&] { return inner_->Write(file, offset, src, n); });
  }
  bool Truncate(BaseFile file, uint64_t size) override {
    return Apply({Change::kTruncate, file, size}, [&] { return inner_->Truncate(file, size); });
  }
  bool Sync(BaseFile file) override {
    return Apply({Change::kSync, file, 0}, [&] { return inner_->Sync(file); });
  }
  LockResult Lock() override { return inner_->Lock(); }
  void Unlock() override { inner_->Unlock(); }

 private:
  // Write, Truncate and Sync share one count across both files. The change is counted and logged
  // before either trigger is asked. With n = 3, kill_before leaves changes 1 and 2 in the files,
  // kill_after leaves 1, 2 and 3. _exit runs no destructors, so the code above the seam gets no
  // chance to tidy up or unlock.
  bool Apply(const Change& change, const std::function<bool()>& op) {
    ++changes_;
    if (log_ != nullptr) log_->push_back(change);
    if (kill_before_ && kill_before_(changes_, change)) ::_exit(kKilled);
    const bool done = op();
    if (kill_after_ && kill_after_(changes_, change)) ::_exit(kKilled);
    return done;
  }

  std::unique_ptr<BaseIo> inner_;
  Trigger kill_before_;
  Trigger kill_after_;
  // Not owned, may be null, and must outlive this object. What a child process logs stays in the
  // child's memory, so the tests take their log from a run in their own process.
  std::vector<Change>* log_;
  int changes_ = 0;
};

// Gives null when the base files cannot be opened. An empty trigger never fires: with two of them
// the run goes to its end and only fills the log.
std::unique_ptr<BaseIo> Killing(const std::string& path, KillingIo::Trigger before,
                                KillingIo::Trigger after, std::vector<Change>* log = nullptr) {
  OpenedBaseFiles files = OpenBaseFiles(path);
  if (files.io == nullptr) return nullptr;
  return std::make_unique<KillingIo>(std::move(files.io), std::move(before), std::move(after), log);
}

// How far an append got, in the order the layer promises.
enum class Stage { kNothing, kFrame, kIndex, kLink, kHeader };

// Only writes count: a truncation or a sync gives kNothing, the lowest value, and so does not
// change a maximum taken over several changes. In the data file offset 0 is the base header,
// end_frame is the new frame, and any other offset is taken for the next link of the old last
// frame. This relies on the frame being written in one piece; a second piece would count as the
// link.
Stage StageOf(const Change& change, uint32_t end_frame) {
  if (change.op != Change::kWrite) return Stage::kNothing;
  if (change.file == BaseFile::kIndex) return Stage::kIndex;
  if (change.offset == 0) return Stage::kHeader;
  return change.offset == end_frame ? Stage::kFrame : Stage::kLink;
}

// The enumerator's value is the index, so the names must stay in the order of Stage.
const char* NameOf(Stage stage) {
  static const char* const kNames[] = {"nothing", "frame", "index record", "link", "header"};
  return kNames[static_cast<int>(stage)];
}

Bytes HeaderOf(const Bytes& sqd) { return Bytes(sqd.begin(), sqd.begin() + sq::kBaseHeaderSize); }

struct BaseCase {
  const char* name;
  std::function<SquishBase()> build;
};

// The bytes go behind end_frame while header and index stay as they are, so the base still counts
// only its own messages.
SquishBase WithDataTail(SquishBase base, size_t bytes) {
  base.sqd.resize(base.sqd.size() + bytes, 0xEE);
  return base;
}

// For each base, one undisturbed append records its changes. The append is then repeated on a
// fresh copy for each change, killed once before and once after it. What is left is checked three
// times: as the kill left it, after an area was opened on it, and after another message was posted
// to it.
TEST(InterruptedAppend, EveryKilledAppendLeavesABaseTheNextWriterMends) {
  const BaseCase kBases[] = {
      {"empty base", [] { return test::SampleBuilder(0).Build(); }},
      {"one message", [] { return test::SampleBuilder(1).Build(); }},
      {"three messages", [] { return test::SampleBuilder(3).Build(); }},
      {"blank index records after the last",
       [] { return test::SampleBuilder(3).SetBlankIndexRecords(2).Build(); }},
      {"tail of an earlier crash, longer than the new frame",
       [] { return WithDataTail(test::SampleBuilder(2).Build(), 9000); }},
  };
  const PostParts interrupted = test::PosterParts("Interrupted");
  const PostParts next = test::PosterParts("Next run", 0x0104, "Sysop");
  for (const BaseCase& base_case : kBases) {
    const SquishBase base = base_case.build();
    const uint32_t end_frame = testing::ReadLe32(base.sqd, sq::kBaseEndFrame);
    const test::ExpectedFiles once = test::ExpectedAfterAppend(base.sqd, base.sqi, interrupted);

    // The length of this log sets how many kills follow, so the killed runs must make the same
    // changes as this one. A run that made fewer would end with 0 and fail the check for kKilled.
    std::vector<Change> log;
    {
      testing::TempDir dir;
      ASSERT_TRUE(base.Write(dir.Path("echo")));
      ASSERT_EQ(
          test::PostThrough(Killing(dir.Path("echo"), nullptr, nullptr, &log), interrupted).write,
          WriteResult::kWritten);
    }
    for (int n = 1; n <= static_cast<int>(log.size()); ++n) {
      for (const bool after : {false, true}) {
        const int done = after ? n : n - 1;
        Stage stage = Stage::kNothing;
        // The furthest part written among the finished changes is the stage, which is why the
        // enumerators must stand in the order of the writes. Killed before change 1, done is 0 and
        // the stage stays kNothing.
        for (int i = 0; i < done; ++i) stage = std::max(stage, StageOf(log[i], end_frame));
        SCOPED_TRACE(std::string(base_case.name) + ", killed " + (after ? "after" : "before") +
                     " change " + std::to_string(n) + " of " + std::to_string(log.size()) + ", " +
                     NameOf(stage) + " written");
        testing::TempDir dir;
        const std::string path = dir.Path("echo");
        ASSERT_TRUE(base.Write(path));
        const KillingIo::Trigger at_n = [n](int k, const Change&) { return k == n; };
        ASSERT_EQ(test::RunInChild([&] {
                    (void)test::PostThrough(
                        Killing(path, after ? nullptr : at_n, after ? at_n : nullptr), interrupted);
                    return 0;
                  }),
                  kKilled);

        const Bytes sqd = dir.ReadBytes("echo.SQD");
        const Bytes sqi = dir.ReadBytes("echo.SQI");
        switch (stage) {
          // A truncation ahead of the first write would fail here: it counts as kNothing too, yet
          // the base with the 9000-byte tail must still have every byte of it.
          case Stage::kNothing:
            EXPECT_TRUE(test::SameBytes(sqd, base.sqd));
            EXPECT_TRUE(test::SameBytes(sqi, base.sqi));
            break;
          case Stage::kFrame:
          // The old header still counts only the old messages, so the frame is mere data behind
          // end_frame and the index record an entry past the last counted one. That holds only
          // while the header is unchanged, hence the comparison of its bytes.
          case Stage::kIndex: {
            const testing::SoundOptions leftover{.allow_index_tail = stage == Stage::kIndex,
                                                 .allow_data_tail = true};
            EXPECT_EQ(testing::CheckSound(sqd, sqi, leftover), std::vector<std::string>{});
            EXPECT_EQ(HeaderOf(sqd), HeaderOf(base.sqd));
            break;
          }
          case Stage::kLink:
            // Not even a leftover: the old last message links past the end of the base.
            EXPECT_NE(testing::CheckSound(sqd, sqi, {true, true}), std::vector<std::string>{});
            break;
          // This stage starts with the kill right after the header write, so the files must
          // already have their final bytes and size at that moment. Any cutting of a tail has to
          // come before the header write.
          case Stage::kHeader:
            EXPECT_TRUE(test::SameBytes(sqd, once.sqd));
            EXPECT_TRUE(test::SameBytes(sqi, once.sqi));
            break;
        }

        // Opening the area writes nothing, except that it completes a linked frame.
        {
          // Area and library go out of scope before the files are compared, so a write made while
          // closing would show up as well.
          std::optional<Library> library = Library::Open(MakeInitBlock(2));
          ASSERT_TRUE(library.has_value());
          const OpenedArea area = library->OpenArea(path, 0, 2);
          ASSERT_NE(area.area, nullptr) << static_cast<int>(area.error);
        }
        // At kLink it was the opening above that completed the frame; at kHeader the append had
        // already done it itself.
        const bool completed = stage >= Stage::kLink;
        EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQD"), completed ? once.sqd : sqd));
        EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQI"), completed ? once.sqi : sqi));
        // Sound, apart from what only a leftover of the kill (or of the base) may have.
        const bool left_over = stage == Stage::kFrame || stage == Stage::kIndex;
        // The kNothing part is for the base that came with a tail: opening does not cut bytes that
        // no link points at.
        const testing::SoundOptions allowed{
            .allow_index_tail = stage == Stage::kIndex,
            .allow_data_tail =
                left_over || (stage == Stage::kNothing && base.sqd.size() > end_frame)};
        EXPECT_EQ(testing::CheckSound(path, allowed), std::vector<std::string>{});
        const testing::SquishReadResult read =
            testing::ReadSquish(dir.ReadBytes("echo.SQD"), dir.ReadBytes("echo.SQI"));
        ASSERT_EQ(read.messages.size(), base.messages.size() + (completed ? 1 : 0));
        for (size_t i = 0; i < base.messages.size(); ++i) {
          EXPECT_EQ(read.messages[i].message, base.messages[i]) << "message " << i + 1;
        }

        // The next run's message goes in behind the old ones (and the completed one),
        // over whatever was left, into a base sound in every respect.
        ASSERT_EQ(test::RunInChild([&] {
                    return test::PostOnce(path, next).write == WriteResult::kWritten ? 0 : 1;
                  }),
                  0);
        // The expected bytes start from the base as it was before the kill, not from the files the
        // kill left, so any trace of the abandoned frame or index record fails the comparison.
        // After a completed append they start from `once`, with the new message one place further
        // on. The reference keeps the temporary alive to the end of the block.
        const test::ExpectedFiles& prior =
            completed ? once : test::ExpectedFiles{base.sqd, base.sqi};
        const test::ExpectedFiles expected = test::ExpectedAfterAppend(prior.sqd, prior.sqi, next);
        EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQD"), expected.sqd));
        EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQI"), expected.sqi));
        EXPECT_EQ(testing::CheckSound(path), std::vector<std::string>{});
      }
    }
  }
}

// The files a writer left when it died between link and header, as the builder lays
// them out, and what opening them must give.
struct HalfAppend {
  SquishBase base;             // before the append
  test::ExpectedFiles linked;  // as the writer left it
  test::ExpectedFiles whole;   // as the append would have ended
};

HalfAppend MakeHalfAppend(const SquishBase& base, const PostParts& parts) {
  return {base, test::LinkedWithoutHeader(base.sqd, base.sqi, parts),
          test::ExpectedAfterAppend(base.sqd, base.sqi, parts)};
}

// The Library ends on return, so callers look only at whether there is an area and at its error.
// On a half append this call is also what triggers the completion.
OpenedArea OpenAt(const std::string& path) {
  std::optional<Library> library = Library::Open(MakeInitBlock(2));
  if (!library) return {};
  return library->OpenArea(path, kAreaModeOpenExisting, kAreaTypeSquish);
}

TEST(InterruptedAppend, HalfAppendIsCompletedIntoTheWholeMessage) {
  const struct {
    const char* name;
    std::function<testing::SquishBuilder()> build;
    // The read-bit case passes 0x0104, which adds the read bit to this value. IndexHashOf then
    // sets the top bit of the hash, so a completion that compared the index record with ToNameHash
    // alone would refuse a good append.
    uint32_t attr = 0x100;
    std::string to = "All";
    size_t tail = 0;  // bytes past the linked frame
  } cases[] = {
      {"one message", [] { return test::SampleBuilder(1); }},
      {"free frames, frames out of order",
       [] {
         // Four entries, for three messages and one free frame. With the frames out of order, the
         // old last message cannot be found by assuming that it lies right before end_frame.
         return test::SampleBuilder(3).AddFree(300, "old").SetPhysicalOrder({1, 3, 0, 2});
       }},
      {"blank index records after the last",
       [] { return test::SampleBuilder(2).SetBlankIndexRecords(4); }},
      {"UMSGIDs not from 1",
       [] { return test::SampleBuilder(2).SetFirstUmsgid(90).SetNextUid(400); }},
      {"read bit in the index hash", [] { return test::SampleBuilder(2); }, 0x0104, "Sysop"},
      {"a tail past the linked frame", [] { return test::SampleBuilder(2); }, 0x100, "All", 700},
  };
  // Each case must end in the very bytes of an append that was never cut short, with any extra
  // tail gone. In the case with UMSGIDs from 90 the two old messages have 90 and 91, but the new
  // one must carry 400, the next UMSGID of the header, and not 92.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HalfAppend half =
        MakeHalfAppend(c.build().Build(), test::PosterParts("Half way", c.attr, c.to));
    Bytes sqd = half.linked.sqd;
    sqd.resize(sqd.size() + c.tail, 0xEE);
    testing::TempDir dir;
    dir.WriteFile("echo.SQD", sqd);
    dir.WriteFile("echo.SQI", half.linked.sqi);

    const OpenedArea area = OpenAt(dir.Path("echo"));
    EXPECT_NE(area.area, nullptr);
    EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQD"), half.whole.sqd));
    EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQI"), half.whole.sqi));
    EXPECT_EQ(testing::CheckSound(dir.Path("echo")), std::vector<std::string>{});
  }
}

// Each case takes a half append that would otherwise be completed and spoils one thing, or starts
// from a base where completion is impossible. Refusal alone is not enough: both files must keep
// every byte.
TEST(InterruptedAppend, OtherDamageBesideALinkIsRefusedUntouched) {
  const PostParts parts = test::PosterParts("Half way");
  const SquishBase three = test::SampleBuilder(3).Build();
  // These offsets belong to the three-message base, and the damage functions capture them by
  // reference. A case with a build of its own may use them only if its base has the same layout;
  // the one below that has its own build damages nothing.
  const uint32_t frame = testing::ReadLe32(three.sqd, sq::kBaseEndFrame);
  const uint32_t message = frame + sq::kFrameHeaderSize;
  // Records count from 0, so this is the fourth, the one the append added. Cutting the index here
  // leaves just the three old records.
  const size_t record = 3 * sq::kIndexRecordSize;
  const struct {
    const char* name;
    std::function<void(test::ExpectedFiles&)> damage;
    std::function<testing::SquishBuilder()> build = [] { return test::SampleBuilder(3); };
  } cases[] = {
      {"nothing at end_frame", [&](auto& f) { testing::Cut(f.sqd, frame); }},
      {"only a frame header at end_frame", [&](auto& f) { testing::Cut(f.sqd, message); }},
      {"frame cut short", [&](auto& f) { testing::Cut(f.sqd, f.sqd.size() - 1); }},
      {"wrong frame identifier", [&](auto& f) { testing::PatchByte(f.sqd, frame, 0x54); }},
      {"free frame", [&](auto& f) { testing::PatchLe16(f.sqd, frame + sq::kFrameType, 1); }},
      {"frame being rewritten",
       [&](auto& f) { testing::PatchLe16(f.sqd, frame + sq::kFrameType, 3); }},
      {"frame links on", [&](auto& f) { testing::PatchLe32(f.sqd, frame + sq::kFrameNext, 256); }},
      {"frame links back to another message",
       [&](auto& f) { testing::PatchLe32(f.sqd, frame + sq::kFramePrev, 256); }},
      {"room larger than the message",
       [&](auto& f) {
         // The byte added to the file keeps the enlarged frame whole, so the only thing wrong is
         // that room and message length differ. Without it this would be one more frame cut short.
         const size_t at = frame + sq::kFrameLength;
         testing::PatchLe32(f.sqd, at, testing::ReadLe32(f.sqd, at) + 1);
         f.sqd.push_back(0);
       }},
      {"control longer than the message",
       [&](auto& f) {
         // The message length also covers the message header, so control text of that same length
         // cannot fit.
         testing::PatchLe32(f.sqd, frame + sq::kFrameClen,
                            testing::ReadLe32(f.sqd, frame + sq::kFrameMsgLength));
       }},
      {"message without its UMSGID",
       [&](auto& f) {
         testing::PatchLe32(f.sqd, message + sq::kMsgAttr,
                            testing::ReadLe32(f.sqd, message + sq::kMsgAttr) & ~sq::kAttrMsgUid);
       }},
      {"message with another UMSGID",
       [&](auto& f) { testing::PatchLe32(f.sqd, message + sq::kMsgUmsgid, 5); }},
      {"no index record", [&](auto& f) { testing::Cut(f.sqi, record); }},
      {"index record not filled in",
       [&](auto& f) { testing::PatchLe32(f.sqi, record + sq::kIndexOfs, 0); }},
      {"index record with another UMSGID",
       [&](auto& f) { testing::PatchLe32(f.sqi, record + sq::kIndexUmsgid, 5); }},
      {"index record with another hash",
       [&](auto& f) { testing::PatchLe32(f.sqi, record + sq::kIndexHash, 0x1234); }},
      {"old last frame links into the new frame",
       [&](auto& f) {
         // A link that lands near the new frame does not count: it must equal end_frame exactly.
         testing::PatchLe32(f.sqd, three.message_frames.back() + sq::kFrameNext, frame + 4);
       }},
      {"old last frame is free",
       [&](auto& f) {
         testing::PatchLe16(f.sqd, three.message_frames.back() + sq::kFrameType, 1);
       }},
      {"header not sound either", [&](auto& f) { testing::PatchLe32(f.sqd, sq::kBaseHighMsg, 4); }},
      {"no UMSGID left to give", [](auto&) {},
       [] { return test::SampleBuilder(3).SetNextUid(0xFFFFFFFF); }},
  };
  // The last case damages nothing. Its linked message holds UMSGID 0xFFFFFFFF, and the header that
  // counts it would have to name the next one, which does not fit in 32 bits.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SquishBase base = c.build().Build();
    test::ExpectedFiles files = test::LinkedWithoutHeader(base.sqd, base.sqi, parts);
    c.damage(files);
    testing::TempDir dir;
    dir.WriteFile("echo.SQD", files.sqd);
    dir.WriteFile("echo.SQI", files.sqi);

    const OpenedArea area = OpenAt(dir.Path("echo"));
    EXPECT_EQ(area.area, nullptr);
    EXPECT_EQ(area.error, AreaOpenError::kNotSound);
    EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQD"), files.sqd));
    EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQI"), files.sqi));
  }
}

TEST(InterruptedAppend, HalfAppendFoundUnderTheLockIsCompletedBeforeTheNewMessage) {
  testing::TempDir dir;
  const HalfAppend half = MakeHalfAppend(test::SampleBuilder(2).Build(), test::PosterParts("Half"));
  ASSERT_TRUE(half.base.Write(dir.Path("echo")));
  std::optional<Library> library = Library::Open(MakeInitBlock(2));
  ASSERT_TRUE(library.has_value());
  OpenedArea area = library->OpenArea(dir.Path("echo"), 0, 2);
  ASSERT_NE(area.area, nullptr);

  // Another writer dies half way between our opening and our lock.
  dir.WriteFile("echo.SQD", half.linked.sqd);
  dir.WriteFile("echo.SQI", half.linked.sqi);
  // What the area read when it was opened is out of date by now: it counts two messages and ends
  // where the linked frame starts. A message written from that state would land on top of the
  // half-appended one, so the base has to be read again under the lock.
  ASSERT_EQ(area.area->Lock(), LockResult::kLocked);
  OpenedMessage message = area.area->OpenMessage(0, 0);
  ASSERT_NE(message.message, nullptr);
  const PostParts ours = test::PosterParts("Ours");
  EXPECT_EQ(test::WriteParts(*message.message, ours), WriteResult::kWritten);
  message.message->Close();
  area.area->Close();

  // Built on half.whole, so the other writer's message must be number 3 and ours number 4.
  const test::ExpectedFiles expected =
      test::ExpectedAfterAppend(half.whole.sqd, half.whole.sqi, ours);
  EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQD"), expected.sqd));
  EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQI"), expected.sqi));
}

// The one doing the completing may die too, before or after any of its changes.
TEST(InterruptedAppend, CompletionKilledAnywhereIsFinishedByTheNextOpen) {
  const HalfAppend half = MakeHalfAppend(test::SampleBuilder(2).Build(), test::PosterParts());
  Bytes sqd = half.linked.sqd;
  // Opening leaves a tail alone when no link points at it, as the first test shows. The completion
  // must therefore cut the tail before it writes the header: in the other order, a death between
  // the two would leave a sound base with these 500 bytes still behind it, and the next open would
  // keep them.
  sqd.resize(sqd.size() + 500, 0xEE);  // so that the completion also cuts a tail
  // Takes over the files and closes the area again before returning. In a killed child the result
  // is never seen; it matters for the logging run, and as an exit code other than kKilled if no
  // kill happened.
  auto open_through = [](std::unique_ptr<BaseIo> io) {
    std::optional<Library> library = Library::Open(MakeInitBlock(2));
    return library->OpenArea(std::move(io)).area != nullptr;
  };
  std::vector<Change> log;
  {
    testing::TempDir dir;
    dir.WriteFile("echo.SQD", sqd);
    dir.WriteFile("echo.SQI", half.linked.sqi);
    ASSERT_TRUE(open_through(Killing(dir.Path("echo"), nullptr, nullptr, &log)));
    ASSERT_FALSE(log.empty());
  }
  for (int n = 1; n <= static_cast<int>(log.size()); ++n) {
    for (const bool after : {false, true}) {
      SCOPED_TRACE(std::string("killed ") + (after ? "after" : "before") + " change " +
                   std::to_string(n) + " of " + std::to_string(log.size()));
      testing::TempDir dir;
      dir.WriteFile("echo.SQD", sqd);
      dir.WriteFile("echo.SQI", half.linked.sqi);
      const KillingIo::Trigger at_n = [n](int k, const Change&) { return k == n; };
      ASSERT_EQ(test::RunInChild([&] {
                  return open_through(Killing(dir.Path("echo"), after ? nullptr : at_n,
                                              after ? at_n : nullptr))
                             ? 0
                             : 1;
                }),
                kKilled);
      // The kill may have left the old header or the new one. The next open must reach the same
      // bytes from both, whether it still has to complete the frame or finds it counted.
      EXPECT_NE(OpenAt(dir.Path("echo")).area, nullptr);
      EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQD"), half.whole.sqd));
      EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQI"), half.whole.sqi));
    }
  }
}

// Real files behind a BaseIo whose first write lands only its first half and fails.
class FirstWriteFailsIo : public BaseIo {
 public:
  explicit FirstWriteFailsIo(std::unique_ptr<BaseIo> inner) : inner_(std::move(inner)) {}
  bool Read(BaseFile file, uint64_t offset, unsigned char* dst, size_t n) override {
    return inner_->Read(file, offset, dst, n);
  }
  std::optional<uint64_t> Size(BaseFile file) override { return inner_->Size(file); }
  // Half of the first write reaches the file before the failure is reported, so the caller is left
  // with a torn range and not with an untouched one. Later writes go through, which lets the
  // caller put back what it overwrote.
  bool Write(BaseFile file, uint64_t offset, const unsigned char* src, size_t n) override {
    if (failed_) return inner_->Write(file, offset, src, n);
    failed_ = true;
    (void)inner_->Write(file, offset, src, n / 2);
    return false;
  }
  bool Truncate(BaseFile file, uint64_t size) override { return inner_->Truncate(file, size); }
  bool Sync(BaseFile file) override { return inner_->Sync(file); }
  LockResult Lock() override { return inner_->Lock(); }
  void Unlock() override { inner_->Unlock(); }

 private:
  std::unique_ptr<BaseIo> inner_;
  bool failed_ = false;
};

TEST(InterruptedAppend, FailedCompletionPutsTheOldHeaderBack) {
  testing::TempDir dir;
  const HalfAppend half = MakeHalfAppend(test::SampleBuilder(2).Build(), test::PosterParts());
  dir.WriteFile("echo.SQD", half.linked.sqd);
  dir.WriteFile("echo.SQI", half.linked.sqi);
  std::optional<Library> library = Library::Open(MakeInitBlock(2));
  ASSERT_TRUE(library.has_value());
  OpenedBaseFiles files = OpenBaseFiles(dir.Path("echo"));
  ASSERT_NE(files.io, nullptr);

  const OpenedArea area =
      library->OpenArea(std::make_unique<FirstWriteFailsIo>(std::move(files.io)));
  EXPECT_EQ(area.error, AreaOpenError::kNotSound);
  // There is no tail here, and the header is what a completion writes first, so the header is what
  // gets torn. Equal bytes show that it was restored in full, and that is what keeps the base
  // recognisable as a half append for the next open.
  EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQD"), half.linked.sqd));
  EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQI"), half.linked.sqi));
  EXPECT_NE(OpenAt(dir.Path("echo")).area, nullptr);  // a later run completes it
  EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQD"), half.whole.sqd));
}

// Writers appending at once while one of them dies between link and header: whoever
// takes the lock next completes its message, and no message is lost or doubled.
TEST(InterruptedAppend, WritersRacingOneThatDiesHalfWayKeepEveryMessage) {
  constexpr int kWriters = 3;
  constexpr int kPerWriter = 10;
  testing::TempDir dir;
  const std::string path = dir.Path("echo");
  const SquishBase base = test::SampleBuilder(2).Build();
  ASSERT_TRUE(base.Write(path));

  std::vector<std::string> prefixes;
  for (int w = 0; w < kWriters; ++w) prefixes.emplace_back(1, static_cast<char>('A' + w));
  const std::vector<pid_t> children = test::StartPosters(path, prefixes, kPerWriter);
  for (pid_t pid : children) ASSERT_GT(pid, 0);
  const int dying = test::RunInChild([&] {
    ::usleep(3000);  // into the middle of the others' appends
    // Fires at this process's first write of a base header. No other writer dies in this test, so
    // it finds no half append to complete, and that header write is the one that would end its own
    // append.
    const KillingIo::Trigger before_header = [](int, const Change& c) {
      return c.op == Change::kWrite && c.file == BaseFile::kData && c.offset == 0;
    };
    (void)test::PostThrough(Killing(path, before_header, nullptr), test::PosterParts("Dying"));
    return 0;
  });
  EXPECT_EQ(dying, kKilled);
  for (pid_t pid : children) EXPECT_EQ(test::WaitExit(pid), 0);

  ASSERT_NE(OpenAt(path).area, nullptr);  // the dying writer may have been the last
  EXPECT_EQ(testing::CheckSound(path), std::vector<std::string>{});
  const auto files = testing::LoadSquishFiles(path);
  ASSERT_TRUE(files.has_value());
  const testing::SquishReadResult read = testing::ReadSquish(files->sqd, files->sqi);
  // 2 old messages, 3 * 10 from the writers and 1 from the dying one make 33.
  ASSERT_EQ(read.messages.size(), base.messages.size() + kWriters * kPerWriter + 1);
  for (size_t i = 0; i < base.messages.size(); ++i) {
    EXPECT_EQ(read.messages[i].message, base.messages[i]);
  }
  std::map<std::string, int> seen;
  for (size_t i = base.messages.size(); i < read.messages.size(); ++i) {
    ++seen[read.messages[i].message.subject];
  }
  // 31 different subjects among 31 new messages mean that each occurs once. The size is checked
  // before seen["Dying"] is read, because operator[] would add a missing key and so raise the
  // size.
  EXPECT_EQ(seen.size(), static_cast<size_t>(kWriters * kPerWriter + 1));
  EXPECT_EQ(seen["Dying"], 1);
  for (const auto& [subject, count] : seen) EXPECT_EQ(count, 1) << subject;
}

}  // namespace
}  // namespace vuno::msgbase
