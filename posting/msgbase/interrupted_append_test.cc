// Appends cut short. A child process appends through a seam that ends it (_exit) right
// before or right after its N-th change of the files, for every N: the base it leaves
// keeps every old message, reads as sound or as a harmless leftover, and the next writer
// completes or writes over what was left. Bases left half appended, built by the test
// builder, show exactly what is completed and what is still refused.
#include "posting/msgbase/interrupted_append.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "posting/msgbase/base_files.h"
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

constexpr int kKilled = 77;  // the exit code of a child the seam ended

struct Change {
  enum Op { kWrite, kTruncate, kSync } op;
  BaseFile file;
  uint64_t offset;  // of a write; the new size of a truncation
};

// Real files behind a BaseIo that asks `kill_before` and `kill_after` about every change
// (counted from 1) and ends the process there, as a kill or a crash would.
class KillingIo : public BaseIo {
 public:
  using Decision = std::function<bool(int n, const Change&)>;
  KillingIo(std::unique_ptr<BaseIo> inner, Decision kill_before, Decision kill_after,
            std::vector<Change>* log = nullptr)
      : inner_(std::move(inner)),
        kill_before_(std::move(kill_before)),
        kill_after_(std::move(kill_after)),
        log_(log) {}

  bool Read(BaseFile file, uint64_t offset, unsigned char* dst, size_t n) override {
    return inner_->Read(file, offset, dst, n);
  }
  std::optional<uint64_t> Size(BaseFile file) override { return inner_->Size(file); }
  bool Write(BaseFile file, uint64_t offset, const unsigned char* src, size_t n) override {
    return Apply({Change::kWrite, file, offset}, [&] { return inner_->Write(file, offset, src, n); });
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
  bool Apply(const Change& change, const std::function<bool()>& op) {
    ++changes_;
    if (log_ != nullptr) log_->push_back(change);
    if (kill_before_ && kill_before_(changes_, change)) ::_exit(kKilled);
    const bool done = op();
    if (kill_after_ && kill_after_(changes_, change)) ::_exit(kKilled);
    return done;
  }

  std::unique_ptr<BaseIo> inner_;
  Decision kill_before_;
  Decision kill_after_;
  std::vector<Change>* log_;
  int changes_ = 0;
};

std::unique_ptr<BaseIo> Killing(const std::string& path, KillingIo::Decision before,
                                KillingIo::Decision after, std::vector<Change>* log = nullptr) {
  OpenedBaseFiles files = OpenBaseFiles(path);
  if (files.io == nullptr) return nullptr;
  return std::make_unique<KillingIo>(std::move(files.io), std::move(before), std::move(after),
                                     log);
}

// How far an append got, in the order the layer promises.
enum class Stage { kNothing, kFrame, kIndex, kLink, kHeader };

Stage StageOf(const Change& change, uint32_t end_frame) {
  if (change.op != Change::kWrite) return Stage::kNothing;
  if (change.file == BaseFile::kIndex) return Stage::kIndex;
  if (change.offset == 0) return Stage::kHeader;
  return change.offset == end_frame ? Stage::kFrame : Stage::kLink;
}

const char* NameOf(Stage stage) {
  static const char* const kNames[] = {"nothing", "frame", "index record", "link", "header"};
  return kNames[static_cast<int>(stage)];
}

Bytes HeaderOf(const Bytes& sqd) { return Bytes(sqd.begin(), sqd.begin() + sq::kBaseHeaderSize); }

struct BaseCase {
  const char* name;
  std::function<SquishBase()> build;
};

SquishBase WithDataTail(SquishBase base, size_t bytes) {
  base.sqd.resize(base.sqd.size() + bytes, 0xEE);
  return base;
}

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

    std::vector<Change> log;
    {
      testing::TempDir dir;
      ASSERT_TRUE(base.Write(dir.Path("echo")));
      ASSERT_EQ(test::PostThrough(Killing(dir.Path("echo"), nullptr, nullptr, &log), interrupted)
                    .write,
                WriteResult::kWritten);
    }
    for (int n = 1; n <= static_cast<int>(log.size()); ++n) {
      for (const bool after : {false, true}) {
        const int done = after ? n : n - 1;
        Stage stage = Stage::kNothing;
        for (int i = 0; i < done; ++i) stage = std::max(stage, StageOf(log[i], end_frame));
        SCOPED_TRACE(std::string(base_case.name) + ", killed " + (after ? "after" : "before") +
                     " change " + std::to_string(n) + " of " + std::to_string(log.size()) +
                     ", " + NameOf(stage) + " written");
        testing::TempDir dir;
        const std::string path = dir.Path("echo");
        ASSERT_TRUE(base.Write(path));
        const KillingIo::Decision at_n = [n](int k, const Change&) { return k == n; };
        ASSERT_EQ(test::RunInChild([&] {
                    (void)test::PostThrough(Killing(path, after ? nullptr : at_n,
                                                    after ? at_n : nullptr),
                                            interrupted);
                    return 0;
                  }),
                  kKilled);

        const Bytes sqd = dir.ReadBytes("echo.SQD");
        const Bytes sqi = dir.ReadBytes("echo.SQI");
        switch (stage) {
          case Stage::kNothing:
            EXPECT_TRUE(test::SameBytes(sqd, base.sqd));
            EXPECT_TRUE(test::SameBytes(sqi, base.sqi));
            break;
          case Stage::kFrame:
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
          case Stage::kHeader:
            EXPECT_TRUE(test::SameBytes(sqd, once.sqd));
            EXPECT_TRUE(test::SameBytes(sqi, once.sqi));
            break;
        }

        // Opening the area writes nothing, except that it completes a linked frame.
        {
          std::optional<Library> library = Library::Open(MakeInitBlock(2));
          ASSERT_TRUE(library.has_value());
          const OpenedArea area = library->OpenArea(path, 0, 2);
          ASSERT_NE(area.area, nullptr) << static_cast<int>(area.error);
        }
        const bool completed = stage >= Stage::kLink;
        EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQD"), completed ? once.sqd : sqd));
        EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQI"), completed ? once.sqi : sqi));
        const testing::SquishReadResult read =
            testing::ReadSquish(dir.ReadBytes("echo.SQD"), dir.ReadBytes("echo.SQI"));
        ASSERT_GE(read.messages.size(), base.messages.size());
        for (size_t i = 0; i < base.messages.size(); ++i) {
          EXPECT_EQ(read.messages[i].message, base.messages[i]) << "message " << i + 1;
        }

        // The next run's message goes in behind the old ones (and the completed one),
        // over whatever was left, into a base sound in every respect.
        ASSERT_EQ(test::RunInChild([&] {
                    return test::PostOnce(path, next).write == WriteResult::kWritten ? 0 : 1;
                  }),
                  0);
        const test::ExpectedFiles& prior = completed ? once : test::ExpectedFiles{base.sqd, base.sqi};
        const test::ExpectedFiles expected = test::ExpectedAfterAppend(prior.sqd, prior.sqi, next);
        EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQD"), expected.sqd));
        EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQI"), expected.sqi));
        EXPECT_EQ(testing::CheckSound(path), std::vector<std::string>{});
      }
    }
  }
}

}  // namespace
}  // namespace vuno::msgbase
