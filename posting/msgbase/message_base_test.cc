// The eight operations on real files: appends into bases of every shape leave exactly
// the bytes a correct writer leaves; bases that are not sound, or operations the layer
// does not offer, are refused without a byte changing.
#include "posting/msgbase/message_base.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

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

// A base as it was put on disk: the path without suffix, and the bytes to compare the files with
// afterwards.
struct SavedBase {
  std::string path;
  SquishBase base;
};

// Uses EXPECT because ASSERT needs a function returning void; a failed write is recorded and the
// caller goes on.
SavedBase Save(const testing::TempDir& dir, const SquishBase& base,
               testing::SuffixCase suffix = testing::SuffixCase::kUpper) {
  SavedBase saved{dir.Path("echo"), base};
  EXPECT_TRUE(base.Write(saved.path, suffix));
  return saved;
}

// Each case posts one message into a fresh base and judges the files in three ways: byte for byte
// against a computed result, by the soundness check, and by reading every message back.
TEST(MessageBase, AppendLeavesExactlyTheBytesOfACorrectWriter) {
  const struct {
    const char* name;
    std::function<testing::SquishBuilder()> build;
    testing::SuffixCase suffix = testing::SuffixCase::kUpper;
    uint32_t attr = 0x100;
    std::string to = "All";
  } cases[] = {
      {"empty base", [] { return test::SampleBuilder(0); }},
      {"one message", [] { return test::SampleBuilder(1); }},
      {"many messages", [] { return test::SampleBuilder(40); }},
      {"lower-case suffixes", [] { return test::SampleBuilder(3); }, testing::SuffixCase::kLower},
      {"blank index records after the last",
       [] { return test::SampleBuilder(2).SetBlankIndexRecords(3); }},
      {"empty base with blank index records",
       [] { return test::SampleBuilder(0).SetBlankIndexRecords(64); }},
      {"free frames, limits, high water and base name kept",
       [] {
         // Six entries place the four messages and the two free frames, so the order in the file
         // differs from the order the frames were added in.
         return test::SampleBuilder(4)
             .AddFree(500, "old header")
             .AddFree(40)
             .SetPhysicalOrder({0, 4, 1, 2, 5, 3})
             .SetHighWater(3)
             .SetMaxMsg(200)
             .SetSkipMsg(2)
             .SetKeepDays(30)
             .SetBaseName("/var/spool/fido/echo");
       }},
      {"UMSGIDs not starting at 1",
       [] { return test::SampleBuilder(3).SetFirstUmsgid(500).SetNextUid(777); }},
      {"read attribute sets the index hash top bit", [] { return test::SampleBuilder(2); },
       testing::SuffixCase::kUpper, 0x0104},
      {"full-width to-name hashed into the subject", [] { return test::SampleBuilder(2); },
       testing::SuffixCase::kUpper, 0x100, std::string(36, 'Q')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const SavedBase saved = Save(dir, c.build().Build(), c.suffix);
    const PostParts parts = test::PosterParts("The Best Of...", c.attr, c.to);

    const test::PostOutcome outcome = test::PostOnce(saved.path, parts);
    EXPECT_EQ(outcome.lock, LockResult::kLocked);
    // Stops here on failure, since comparing the files says nothing useful when no message was
    // written.
    ASSERT_EQ(outcome.write, WriteResult::kWritten);

    const auto files = testing::LoadSquishFiles(saved.path);
    ASSERT_TRUE(files.has_value());
    // Worked out from the bytes before the append, so fields the append should leave alone, such
    // as limits and base name, must come through unchanged.
    const test::ExpectedFiles expected =
        test::ExpectedAfterAppend(saved.base.sqd, saved.base.sqi, parts);
    EXPECT_TRUE(test::SameBytes(files->sqd, expected.sqd));
    EXPECT_TRUE(test::SameBytes(files->sqi, expected.sqi));
    EXPECT_EQ(testing::CheckSound(files->sqd, files->sqi), std::vector<std::string>{});

    const testing::SquishReadResult read = testing::ReadSquish(files->sqd, files->sqi);
    // Has to hold before the loop below, which indexes the messages read by the count of the saved
    // ones.
    ASSERT_EQ(read.messages.size(), saved.base.messages.size() + 1);
    for (size_t i = 0; i < saved.base.messages.size(); ++i) {
      EXPECT_EQ(read.messages[i].message, saved.base.messages[i]) << "message " << i + 1;
    }
    const testing::SquishMessage& posted = read.messages.back().message;
    // The caller's bits stay and the unique-id bit joins them: 0x100 is stored as 0x20100, and
    // 0x104 as 0x20104.
    EXPECT_EQ(posted.attr, c.attr | sq::kAttrMsgUid);
    // The header holds the next UMSGID to give. In the case that starts at 777 the message gets
    // 777 and the header moves on to 778.
    EXPECT_EQ(posted.umsgid, read.header.uid - 1);
    // The Squish base keeps the text at the full length passed to Write, where a JAM base would
    // keep it only up to its first NUL.
    EXPECT_EQ(posted.text.size(), 4096u);
    EXPECT_EQ(posted.control, parts.control);
  }
}

// Each run is given only the path, so what one run leaves on disk is all the next one has to go
// on.
TEST(MessageBase, SuccessiveRunsAppendInTurn) {
  testing::TempDir dir;
  const SavedBase saved = Save(dir, test::SampleBuilder(2).Build());
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(test::PostOnce(saved.path, test::PosterParts("Run " + std::to_string(i))).write,
              WriteResult::kWritten);
  }
  const auto files = testing::LoadSquishFiles(saved.path);
  ASSERT_TRUE(files.has_value());
  EXPECT_EQ(testing::CheckSound(files->sqd, files->sqi), std::vector<std::string>{});
  const testing::SquishReadResult read = testing::ReadSquish(files->sqd, files->sqi);
  // Two messages from the builder and three posted; index 4 is therefore the third run, with
  // UMSGID 5 after 1 and 2 from the builder and 3 and 4 from the runs before it.
  ASSERT_EQ(read.messages.size(), 5u);
  EXPECT_EQ(read.messages[4].message.subject, "Run 2");
  EXPECT_EQ(read.messages[4].message.umsgid, 5u);
}

// Each case spoils one thing in an otherwise sound base. Opening can itself write when it
// completes an interrupted append, so the bytes are compared afterwards to show that no damage was
// taken for one.
TEST(MessageBase, BasesThatAreNotSoundDoNotOpenAndStayUntouched) {
  const struct {
    const char* name;
    size_t messages;
    std::function<void(SquishBase&)> damage;
    AreaOpenError error = AreaOpenError::kNotSound;
  } cases[] = {
      {"header length 255", 3, [](SquishBase& b) { testing::PatchLe16(b.sqd, sq::kBaseLen, 255); }},
      {"frame header size 30", 3,
       [](SquishBase& b) { testing::PatchLe16(b.sqd, sq::kBaseSzSqhdr, 30); }},
      {"high_msg differs from num_msg", 3,
       [](SquishBase& b) { testing::PatchLe32(b.sqd, sq::kBaseHighMsg, 4); }},
      {"uid 0", 0, [](SquishBase& b) { testing::PatchLe32(b.sqd, sq::kBaseUid, 0); }},
      {"more messages than UMSGIDs given", 3,
       [](SquishBase& b) { testing::PatchLe32(b.sqd, sq::kBaseUid, 1); }},
      {"end_frame past the end of the file", 3,
       [](SquishBase& b) {
         // One byte beyond the file is the smallest overshoot, so a check that is off by one would
         // let it pass.
         testing::PatchLe32(b.sqd, sq::kBaseEndFrame, static_cast<uint32_t>(b.sqd.size() + 1));
       }},
      {"end_frame 0", 0, [](SquishBase& b) { testing::PatchLe32(b.sqd, sq::kBaseEndFrame, 0); }},
      {"free_frame past end_frame", 3,
       [](SquishBase& b) {
         // Lies beyond the whole file, and so beyond end_frame as well.
         testing::PatchLe32(b.sqd, sq::kBaseFreeFrame, static_cast<uint32_t>(b.sqd.size() + 28));
       }},
      {"empty base with a begin_frame", 0,
       [](SquishBase& b) { testing::PatchLe32(b.sqd, sq::kBaseBeginFrame, 256); }},
      {"messages but no last_frame", 2,
       [](SquishBase& b) { testing::PatchLe32(b.sqd, sq::kBaseLastFrame, 0); }},
      {"last frame identifier wrong", 3,
       [](SquishBase& b) { testing::PatchByte(b.sqd, b.message_frames.back(), 0x54); }},
      {"last frame is a free frame", 3,
       [](SquishBase& b) {
         // The header still names this frame as the last message, so only the type in the frame
         // itself contradicts it.
         testing::PatchLe16(b.sqd, b.message_frames.back() + sq::kFrameType, 1);
       }},
      {"last frame being rewritten by another task", 3,
       [](SquishBase& b) {
         testing::PatchLe16(b.sqd, b.message_frames.back() + sq::kFrameType, 3);
       }},
      {"last frame links on", 3,
       [](SquishBase& b) {
         // The last frame has to end the chain with a next link of 0. The value 256 is the offset
         // right after the base header, so it is the link's presence that is wrong and not its
         // range.
         testing::PatchLe32(b.sqd, b.message_frames.back() + sq::kFrameNext, 256);
       }},
      {"last_frame points into the middle of a frame", 3,
       [](SquishBase& b) {
         // 40 bytes on is still within the last message's frame, past its frame header, where no
         // frame identifier stands.
         testing::PatchLe32(b.sqd, sq::kBaseLastFrame, b.message_frames.back() + 40);
       }},
      {"last frame reaches past end_frame", 3,
       [](SquishBase& b) {
         const size_t at = b.message_frames.back() + sq::kFrameLength;
         // The last frame ends exactly at end_frame, so a single byte more already carries it
         // past.
         testing::PatchLe32(b.sqd, at, testing::ReadLe32(b.sqd, at) + 1);
       }},
      {"single message whose frame links back", 1,
       [](SquishBase& b) {
         // With one message the first frame is also the last, so there is nothing a previous link
         // could point to.
         testing::PatchLe32(b.sqd, b.message_frames.back() + sq::kFramePrev, 256);
       }},
      {"index one record short", 3,
       [](SquishBase& b) { testing::Cut(b.sqi, b.sqi.size() - 12); }},
      {"data file shorter than its header", 0, [](SquishBase& b) { testing::Cut(b.sqd, 100); }},
      {"no index file", 2, nullptr, AreaOpenError::kNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    SquishBase base = test::SampleBuilder(c.messages).Build();
    // The damage is done in memory before writing, so `base` holds the spoiled bytes and serves as
    // the reference afterwards.
    if (c.damage) c.damage(base);
    const std::string path = dir.Path("echo");
    ASSERT_TRUE(base.Write(path));
    // A case without a damage function stands for the missing index: the sound base is written and
    // its index file then removed.
    if (!c.damage) {
      ASSERT_EQ(std::remove((path + ".SQI").c_str()), 0);
    }

    std::optional<Library> library = Library::Open(MakeInitBlock(2));
    ASSERT_TRUE(library.has_value());
    const OpenedArea area = library->OpenArea(path, kAreaModeOpenExisting, kAreaTypeSquish);
    EXPECT_EQ(area.area, nullptr);
    EXPECT_EQ(area.error, c.error);
    EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQD"), base.sqd));
    // In the missing-index case there is no index file left to compare.
    if (c.damage) {
      EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQI"), base.sqi));
    }
  }
}

// Separates a base that is absent, reported as kNotFound, from a name that exists but cannot be
// used as a data file, reported as kCannotOpen.
TEST(MessageBase, AreaPathFindsNoBaseWhereNoneIs) {
  testing::TempDir dir;
  ASSERT_TRUE(test::SampleBuilder(1).Build().Write(dir.Path("echo")));
  // A directory with the data file's name makes the path count as a Squish base, so opening it has
  // to fail as a file rather than fall through to another format.
  dir.MakeDir("folder.SQD");
  dir.WriteFile("folder.SQI", "");
  ASSERT_EQ(::mkfifo(dir.Path("pipe.SQD").c_str(), 0600), 0);  // must not hang the run
  dir.WriteFile("pipe.SQI", "");
  std::optional<Library> library = Library::Open(MakeInitBlock(2));
  ASSERT_TRUE(library.has_value());
  EXPECT_EQ(library->OpenArea(dir.Path("missing"), 0, 2).error, AreaOpenError::kNotFound);
  // The start of an existing name must not match: "ech" is not "echo".
  EXPECT_EQ(library->OpenArea(dir.Path("ech"), 0, 2).error, AreaOpenError::kNotFound);
  EXPECT_EQ(library->OpenArea(dir.Path("folder"), 0, 2).error, AreaOpenError::kCannotOpen);
  EXPECT_EQ(library->OpenArea(dir.Path("pipe"), 0, 2).error, AreaOpenError::kCannotOpen);
  // A failed opening must not create a data file under either spelling.
  EXPECT_FALSE(dir.Exists("missing.SQD") || dir.Exists("missing.sqd"));
}

// The zone 0x1234 has different bytes in its two halves, so a swapped byte order would show: 34
// goes to byte 2 and 12 to byte 3.
TEST(MessageBase, InitialisationBlockCarriesVersionAndZone) {
  const auto block = MakeInitBlock(0x1234);
  std::array<unsigned char, 30> expected{};
  expected[2] = 0x34;
  expected[3] = 0x12;
  EXPECT_EQ(block, expected);

  const std::optional<Library> library = Library::Open(block);
  ASSERT_TRUE(library.has_value());
  EXPECT_EQ(library->default_zone(), 0x1234);

  auto other_version = block;
  other_version[0] = 1;
  EXPECT_FALSE(Library::Open(other_version).has_value());
  // One byte short of the 30 is refused although the version word itself is right.
  EXPECT_FALSE(Library::Open(std::span(block).first(29)).has_value());
}

// Operations outside what the poster uses are refused, and none of them writes.
TEST(MessageBase, RefusesWhatItDoesNotOfferWithoutWriting) {
  testing::TempDir dir;
  const SavedBase saved = Save(dir, test::SampleBuilder(2).Build());
  const PostParts parts = test::PosterParts();
  std::optional<Library> library = Library::Open(MakeInitBlock(2));
  ASSERT_TRUE(library.has_value());

  // The path names a sound base, so the refusal can only come from the mode here and from the type
  // in the next call.
  EXPECT_EQ(library->OpenArea(saved.path, 1, kAreaTypeSquish).error, AreaOpenError::kUnsupported);
  EXPECT_EQ(library->OpenArea(saved.path, 0, 1).error, AreaOpenError::kUnsupported);

  OpenedArea area = library->OpenArea(saved.path, 0, 2);
  ASSERT_NE(area.area, nullptr);
  EXPECT_EQ(area.area->OpenMessage(0, 0).error, MessageOpenError::kNotLocked);
  ASSERT_EQ(area.area->Lock(), LockResult::kLocked);
  // Asking again while holding the lock has to succeed at once, not wait for itself.
  EXPECT_EQ(area.area->Lock(), LockResult::kLocked);
  EXPECT_EQ(area.area->OpenMessage(1, 0).error, MessageOpenError::kUnsupported);
  EXPECT_EQ(area.area->OpenMessage(0, 2).error, MessageOpenError::kUnsupported);

  {
    // Of the five writes below, each breaks one condition of an otherwise valid call. A refused
    // call does not mark the message as written, so the same handle can be used for all of them.
    OpenedMessage unwritten = area.area->OpenMessage(0, 0);
    ASSERT_NE(unwritten.message, nullptr);
    EXPECT_EQ(area.area->OpenMessage(0, 0).error, MessageOpenError::kAlreadyOpen);
    const auto* control = reinterpret_cast<const unsigned char*>(parts.control.data());
    const std::span<const unsigned char> ctrl(control, parts.control.size());
    const auto clen = static_cast<uint32_t>(ctrl.size());
    Message& m = *unwritten.message;
    EXPECT_EQ(m.Write(1, parts.header, parts.text, 4096, 4096, clen, ctrl), WriteResult::kRefused);
    EXPECT_EQ(m.Write(0, std::span(parts.header).first(237), parts.text, 4096, 4096, clen, ctrl),
              WriteResult::kRefused);
    EXPECT_EQ(m.Write(0, parts.header, parts.text, 4096, 8192, clen, ctrl), WriteResult::kRefused);
    // Both lengths agree, so the refusal comes only from 4097 reaching past the 4096-byte buffer.
    EXPECT_EQ(m.Write(0, parts.header, parts.text, 4097, 4097, clen, ctrl), WriteResult::kRefused);
    EXPECT_EQ(m.Write(0, parts.header, parts.text, 4096, 4096, clen + 1, ctrl),
              WriteResult::kRefused);
    // Lets the area open another message below while it keeps the lock.
    unwritten.message->Close();
  }
  EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQD"), saved.base.sqd));
  EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQI"), saved.base.sqi));

  OpenedMessage message = area.area->OpenMessage(0, 0);
  ASSERT_NE(message.message, nullptr);
  EXPECT_EQ(test::WriteParts(*message.message, parts), WriteResult::kWritten);
  const Bytes after_one = dir.ReadBytes("echo.SQD");
  // Refused because the message was already written; the call after Close is refused because the
  // message no longer has an area.
  EXPECT_EQ(test::WriteParts(*message.message, parts), WriteResult::kRefused);
  message.message->Close();
  EXPECT_EQ(test::WriteParts(*message.message, parts), WriteResult::kRefused);

  // Declared after `area` and so destroyed before it, as closing a message still touches its area.
  OpenedMessage after_close = area.area->OpenMessage(0, 0);
  ASSERT_NE(after_close.message, nullptr);
  area.area->Close();
  // The message itself is still open here; the refusal comes from the area, which has already
  // given up its backend.
  EXPECT_EQ(test::WriteParts(*after_close.message, parts), WriteResult::kRefused);
  EXPECT_EQ(area.area->Lock(), LockResult::kFailed);
  EXPECT_EQ(area.area->OpenMessage(0, 0).error, MessageOpenError::kAreaClosed);
  // Compared with the state after the one good write, so none of the later refused writes reached
  // the data file.
  EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQD"), after_one));

  library->Close();
  EXPECT_EQ(library->OpenArea(saved.path, 0, 2).error, AreaOpenError::kLibraryClosed);
}

// The base is sound at opening and spoiled before the lock is taken, so only the second read, made
// under the lock, can notice it.
TEST(MessageBase, BaseDamagedAfterOpeningRefusesTheNewMessage) {
  testing::TempDir dir;
  SavedBase saved = Save(dir, test::SampleBuilder(3).Build());
  std::optional<Library> library = Library::Open(MakeInitBlock(2));
  ASSERT_TRUE(library.has_value());
  OpenedArea area = library->OpenArea(saved.path, 0, 2);
  ASSERT_NE(area.area, nullptr);

  testing::PatchLe16(saved.base.sqd, saved.base.message_frames.back() + sq::kFrameType, 1);
  dir.WriteFile("echo.SQD", saved.base.sqd);
  ASSERT_EQ(area.area->Lock(), LockResult::kLocked);
  EXPECT_EQ(area.area->OpenMessage(0, 0).error, MessageOpenError::kNotSound);
  area.area->Close();
  // The damaged bytes are the reference: refusing must not attempt a repair either.
  EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQD"), saved.base.sqd));
}

// Giving out 0xFFFFFFFF would leave 0 as the next UMSGID, a value that makes a base not sound. The
// message is refused when it is opened, before anything is written.
TEST(MessageBase, BaseWithNoUmsgidLeftTakesNoMessage) {
  testing::TempDir dir;
  const SavedBase saved = Save(dir, test::SampleBuilder(1).SetNextUid(0xFFFFFFFF).Build());
  const test::PostOutcome outcome = test::PostOnce(saved.path, test::PosterParts());
  EXPECT_EQ(outcome.message_error, MessageOpenError::kNoRoom);
  EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQD"), saved.base.sqd));
}

TEST(MessageBase, TailLeftByACrashedWriterIsWrittenOver) {
  testing::TempDir dir;
  SquishBase base = test::SampleBuilder(2).Build();
  // Copied before the tail is added, because the expected files are those of a base that never had
  // one.
  const SquishBase sound = base;
  // 9000 bytes behind end_frame that no frame accounts for; the base still counts as sound,
  // because its header and last frame are intact.
  base.sqd.resize(base.sqd.size() + 9000, 0xEE);
  ASSERT_TRUE(base.Write(dir.Path("echo")));

  const PostParts parts = test::PosterParts();
  ASSERT_EQ(test::PostOnce(dir.Path("echo"), parts).write, WriteResult::kWritten);
  const test::ExpectedFiles expected = test::ExpectedAfterAppend(sound.sqd, sound.sqi, parts);
  // Equality also requires that nothing of the tail remains behind the new frame, so writing over
  // its beginning alone is not enough.
  EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQD"), expected.sqd));
  EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQI"), expected.sqi));
}

}  // namespace
}  // namespace vuno::msgbase
