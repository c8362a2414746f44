// Faults during an append: the N-th change (write, truncation or sync) or the N-th read
// fails, for every N. A failed append must leave both files as they were, so that other
// software and the next writer find a sound base with every old message.
#include "posting/msgbase/squish/append.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "posting/msgbase/squish/base_files.h"
#include "posting/msgbase/message_base.h"
#include "posting/msgbase/msgbase_test_support.h"
#include "testing/squish_reader.h"
#include "testing/temp_dir.h"

namespace vuno::msgbase {
namespace {

using testing::Bytes;

struct Faults {
  int fail_change = 0;  // 1-based; 0: none
  int fail_read = 0;
  bool persistent = false;  // every change from fail_change on fails too
  int changes = 0;
  int reads = 0;

  bool ChangeFails() {
    ++changes;
    return fail_change != 0 && (changes == fail_change || (persistent && changes > fail_change));
  }
  bool ReadFails() { return ++reads == fail_read; }
};

// Real files behind a BaseIo that fails where told. A failing write lands its first
// half, as a write cut short by a full disk does.
class FaultyIo : public BaseIo {
 public:
  FaultyIo(std::unique_ptr<BaseIo> inner, Faults* faults)
      : inner_(std::move(inner)), faults_(faults) {}

  bool Read(BaseFile file, uint64_t offset, unsigned char* dst, size_t n) override {
    if (faults_->ReadFails()) return false;
    return inner_->Read(file, offset, dst, n);
  }
  std::optional<uint64_t> Size(BaseFile file) override {
    if (faults_->ReadFails()) return std::nullopt;
    return inner_->Size(file);
  }
  bool Write(BaseFile file, uint64_t offset, const unsigned char* src, size_t n) override {
    if (faults_->ChangeFails()) {
      (void)inner_->Write(file, offset, src, n / 2);
      return false;
    }
    return inner_->Write(file, offset, src, n);
  }
  bool Truncate(BaseFile file, uint64_t size) override {
    return !faults_->ChangeFails() && inner_->Truncate(file, size);
  }
  bool Sync(BaseFile file) override { return !faults_->ChangeFails() && inner_->Sync(file); }
  LockResult Lock() override { return inner_->Lock(); }
  void Unlock() override { inner_->Unlock(); }

 private:
  std::unique_ptr<BaseIo> inner_;
  Faults* faults_;
};

struct Outcome {
  bool area_opened = false;
  bool message_opened = false;
  WriteResult write = WriteResult::kRefused;
};

Outcome PostWithFaults(const std::string& path, const test::PostParts& parts, Faults* faults) {
  Outcome outcome;
  std::optional<Library> library = Library::Open(MakeInitBlock(2));
  OpenedBaseFiles files = OpenBaseFiles(path);
  if (!library || files.io == nullptr) return outcome;
  OpenedArea area = library->OpenArea(std::make_unique<FaultyIo>(std::move(files.io), faults));
  if (area.area == nullptr) return outcome;
  outcome.area_opened = true;
  if (area.area->Lock() != LockResult::kLocked) return outcome;
  OpenedMessage message = area.area->OpenMessage(kMessageModeCreate, kNewMessageNumber);
  if (message.message == nullptr) return outcome;
  outcome.message_opened = true;
  outcome.write = test::WriteParts(*message.message, parts);
  return outcome;
}

// Counts the changes and reads of a clean append onto `base`: the range the fault
// tests walk.
Faults CleanAppend(const testing::SquishBase& base, const test::PostParts& parts) {
  Faults clean;
  testing::TempDir dir;
  EXPECT_TRUE(base.Write(dir.Path("echo")));
  EXPECT_EQ(PostWithFaults(dir.Path("echo"), parts, &clean).write, WriteResult::kWritten);
  return clean;
}

// Appends with `faults` onto a fresh copy of `base` in `dir`.
Outcome PostOntoCopy(const testing::TempDir& dir, const testing::SquishBase& base,
                     const test::PostParts& parts, Faults* faults) {
  EXPECT_TRUE(base.Write(dir.Path("echo")));
  return PostWithFaults(dir.Path("echo"), parts, faults);
}

::testing::AssertionResult BaseHolds(const testing::TempDir& dir, const Bytes& sqd, const Bytes& sqi) {
  ::testing::AssertionResult same = test::SameBytes(dir.ReadBytes("echo.SQD"), sqd);
  if (!same) return same << " (echo.SQD)";
  same = test::SameBytes(dir.ReadBytes("echo.SQI"), sqi);
  if (!same) return same << " (echo.SQI)";
  return same;
}

struct BaseCase {
  const char* name;
  std::function<testing::SquishBuilder()> build;
};

const BaseCase kBases[] = {
    {"empty base", [] { return test::SampleBuilder(0); }},
    {"one message", [] { return test::SampleBuilder(1); }},
    {"three messages", [] { return test::SampleBuilder(3); }},
    {"blank index records after the last",
     [] { return test::SampleBuilder(3).SetBlankIndexRecords(2); }},
};

TEST(AppendFaults, EveryFailedChangeLeavesTheBaseAsItWas) {
  const test::PostParts parts = test::PosterParts();
  for (const BaseCase& base_case : kBases) {
    const testing::SquishBase base = base_case.build().Build();
    const test::ExpectedFiles appended = test::ExpectedAfterAppend(base.sqd, base.sqi, parts);
    const Faults clean = CleanAppend(base, parts);
    for (int n = 1; n <= clean.changes; ++n) {
      SCOPED_TRACE(std::string(base_case.name) + ", change " + std::to_string(n) + " of " +
                   std::to_string(clean.changes) + " fails");
      testing::TempDir dir;
      Faults faults;
      faults.fail_change = n;
      const Outcome outcome = PostOntoCopy(dir, base, parts, &faults);
      ASSERT_TRUE(outcome.message_opened);
      const Bytes sqd = dir.ReadBytes("echo.SQD");
      const Bytes sqi = dir.ReadBytes("echo.SQI");
      EXPECT_EQ(testing::CheckSound(sqd, sqi), std::vector<std::string>{});
      if (n == clean.changes) {
        // The last change is the final sync: the message is in, unconfirmed.
        EXPECT_EQ(outcome.write, WriteResult::kNotFlushed);
        EXPECT_TRUE(BaseHolds(dir, appended.sqd, appended.sqi));
      } else {
        EXPECT_EQ(outcome.write, WriteResult::kFailed);
        EXPECT_TRUE(BaseHolds(dir, base.sqd, base.sqi));
        // The next writer appends as if nothing had happened.
        EXPECT_EQ(test::PostOnce(dir.Path("echo"), parts).write, WriteResult::kWritten);
        EXPECT_TRUE(BaseHolds(dir, appended.sqd, appended.sqi));
      }
    }
  }
}

// When the disk refuses every change from some point on, the undo cannot land either;
// the old messages must still read whole.
TEST(AppendFaults, FilesThatStopTakingChangesKeepEveryOldMessage) {
  const test::PostParts parts = test::PosterParts();
  const testing::SquishBase base = test::SampleBuilder(3).Build();
  const Faults clean = CleanAppend(base, parts);
  for (int n = 1; n <= clean.changes; ++n) {
    SCOPED_TRACE("changes fail from " + std::to_string(n) + " on");
    testing::TempDir dir;
    Faults faults;
    faults.fail_change = n;
    faults.persistent = true;
    const Outcome outcome = PostOntoCopy(dir, base, parts, &faults);
    EXPECT_NE(outcome.write, WriteResult::kWritten);
    const testing::SquishReadResult read =
        testing::ReadSquish(dir.ReadBytes("echo.SQD"), dir.ReadBytes("echo.SQI"));
    ASSERT_GE(read.messages.size(), base.messages.size());
    for (size_t i = 0; i < base.messages.size(); ++i) {
      EXPECT_EQ(read.messages[i].message, base.messages[i]) << "message " << i + 1;
    }
  }
}

TEST(AppendFaults, EveryFailedReadRefusesWithoutWriting) {
  const test::PostParts parts = test::PosterParts();
  for (const BaseCase& base_case : kBases) {
    const testing::SquishBase base = base_case.build().Build();
    const Faults clean = CleanAppend(base, parts);
    for (int n = 1; n <= clean.reads; ++n) {
      SCOPED_TRACE(std::string(base_case.name) + ", read " + std::to_string(n) + " of " +
                   std::to_string(clean.reads) + " fails");
      testing::TempDir dir;
      Faults faults;
      faults.fail_read = n;
      const Outcome outcome = PostOntoCopy(dir, base, parts, &faults);
      EXPECT_TRUE(!outcome.area_opened || !outcome.message_opened ||
                  outcome.write == WriteResult::kFailed);
      EXPECT_EQ(faults.changes, 0);
      EXPECT_TRUE(BaseHolds(dir, base.sqd, base.sqi));
    }
  }
}

}  // namespace
}  // namespace vuno::msgbase
