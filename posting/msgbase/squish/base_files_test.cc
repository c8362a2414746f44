// The real files: the .SQD/.SQI pair found under either suffix case, and the byte-0
// record lock shared with other processes: a holder elsewhere keeps the new message out
// for about 5 seconds, a holder that lets go in time does not, a half append is mended
// only under the lock, and processes appending at once all get every message in.
#include "posting/msgbase/squish/base_files.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "posting/msgbase/message_base.h"
#include "posting/msgbase/msgbase_test_support.h"
#include "testing/squish_layout.h"
#include "testing/squish_reader.h"
#include "testing/temp_dir.h"

namespace vuno::msgbase {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using test::WaitExit;
using testing::Bytes;

using test::LockByte;
using test::LockHolder;
using test::SleepFor;

TEST(BaseFiles, FindsUpperCaseSuffixesFirstThenLowerCaseAndTheNewerOfBoth) {
  const struct {
    const char* name;
    std::vector<std::string> write;  // suffixes the base is written under
    std::string data;                // the files the layer must pick
    std::string index;
    std::map<std::string, int64_t> times = {};  // modification times set after writing
  } cases[] = {
      {"upper case", {".SQD", ".SQI"}, ".SQD", ".SQI"},
      {"lower case", {".sqd", ".sqi"}, ".sqd", ".sqi"},
      {"both, same time: upper case wins", {".SQD", ".SQI", ".sqd", ".sqi"}, ".SQD", ".SQI",
       {{".SQD", 1000}, {".sqd", 1000}}},
      {"both, upper newer", {".SQD", ".SQI", ".sqd", ".sqi"}, ".SQD", ".SQI", {{".SQD", 2000}, {".sqd", 1000}}},
      {"both, lower newer", {".SQD", ".SQI", ".sqd", ".sqi"}, ".sqd", ".sqi", {{".SQD", 1000}, {".sqd", 2000}}},
      {"lower data newer, only an upper index", {".SQD", ".SQI", ".sqd"}, ".sqd", ".SQI",
       {{".SQD", 1000}, {".sqd", 2000}}},
      {"mixed", {".SQD", ".sqi"}, ".SQD", ".sqi"},
  };
  const testing::SquishBase base = test::SampleBuilder(2).Build();
  const test::PostParts parts = test::PosterParts();
  const test::ExpectedFiles appended = test::ExpectedAfterAppend(base.sqd, base.sqi, parts);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    for (const std::string& suffix : c.write) {
      dir.WriteFile("echo" + suffix, suffix.back() == 'D' || suffix.back() == 'd' ? base.sqd
                                                                                  : base.sqi);
    }
    for (const auto& [suffix, seconds] : c.times) dir.SetModifiedTime("echo" + suffix, seconds);
    const OpenedBaseFiles files = OpenBaseFiles(dir.Path("echo"));
    ASSERT_NE(files.io, nullptr);
    EXPECT_EQ(files.data_path, dir.Path("echo" + c.data));
    EXPECT_EQ(files.index_path, dir.Path("echo" + c.index));

    ASSERT_EQ(test::PostOnce(dir.Path("echo"), parts).write, WriteResult::kWritten);
    for (const std::string& suffix : c.write) {
      const bool data = suffix == ".SQD" || suffix == ".sqd";
      const bool chosen = suffix == c.data || suffix == c.index;
      const Bytes& expected = chosen ? (data ? appended.sqd : appended.sqi)
                                     : (data ? base.sqd : base.sqi);
      EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo" + suffix), expected)) << suffix;
    }
  }
}

TEST(BaseFiles, LockHeldElsewhereForTheWholeWaitKeepsTheMessageOut) {
  testing::TempDir dir;
  const testing::SquishBase base = test::SampleBuilder(2).Build();
  ASSERT_TRUE(base.Write(dir.Path("echo")));
  LockHolder holder(dir.Path("echo.SQD"), milliseconds(0));
  ASSERT_TRUE(holder.holding());

  const auto start = Clock::now();
  const test::PostOutcome outcome = test::PostOnce(dir.Path("echo"), test::PosterParts());
  const auto waited = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
  EXPECT_EQ(outcome.area_error, AreaOpenError::kNone);
  EXPECT_EQ(outcome.lock, LockResult::kBusy);
  EXPECT_EQ(outcome.message_error, MessageOpenError::kNotLocked);
  // The wait's own deadline runs from inside the post, so it cannot end early. Above
  // it, only a bound far past any setup cost of a slow, loaded or sanitized run: the
  // point is that the wait ends at all, not its exact length.
  EXPECT_GE(waited, kLockWait);
  EXPECT_LT(waited, kLockWait + std::chrono::seconds(20));
  EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQD"), base.sqd));
  EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQI"), base.sqi));
}

TEST(BaseFiles, LockLetGoWithinTheWaitIsTaken) {
  testing::TempDir dir;
  const testing::SquishBase base = test::SampleBuilder(2).Build();
  ASSERT_TRUE(base.Write(dir.Path("echo")));
  // Timed from before the holder takes the lock: the post, started while the lock is
  // held, cannot end before the holder lets go, however the processes are scheduled.
  const milliseconds hold(1500);
  const auto start = Clock::now();
  LockHolder holder(dir.Path("echo.SQD"), hold);
  ASSERT_TRUE(holder.holding());

  const test::PostOutcome outcome = test::PostOnce(dir.Path("echo"), test::PosterParts());
  const auto waited = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
  EXPECT_EQ(outcome.write, WriteResult::kWritten);
  EXPECT_GE(waited, hold);
  const test::ExpectedFiles expected =
      test::ExpectedAfterAppend(base.sqd, base.sqi, test::PosterParts());
  EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQD"), expected.sqd));
  EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQI"), expected.sqi));
}

// A child reports by its exit code whether it could lock byte `start` of the file.
int OtherProcessCanLock(const std::string& path, off_t start) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(path.c_str(), O_RDWR);
    ::_exit(fd >= 0 && LockByte(fd, start) ? 0 : 1);
  }
  return pid > 0 ? WaitExit(pid) == 0 : -1;
}

TEST(BaseFiles, AreaLockIsTheByteZeroRecordLockOfTheDataFile) {
  testing::TempDir dir;
  ASSERT_TRUE(test::SampleBuilder(1).Build().Write(dir.Path("echo")));
  std::optional<Library> library = Library::Open(MakeInitBlock(2));
  ASSERT_TRUE(library.has_value());
  OpenedArea area = library->OpenArea(dir.Path("echo"), 0, 2);
  ASSERT_NE(area.area, nullptr);
  EXPECT_EQ(OtherProcessCanLock(dir.Path("echo.SQD"), 0), 1);
  ASSERT_EQ(area.area->Lock(), LockResult::kLocked);
  EXPECT_EQ(OtherProcessCanLock(dir.Path("echo.SQD"), 0), 0);
  EXPECT_EQ(OtherProcessCanLock(dir.Path("echo.SQD"), 1), 1);
  EXPECT_EQ(OtherProcessCanLock(dir.Path("echo.SQI"), 0), 1);

  // Opening and closing the file elsewhere in this process must not drop the lock.
  const int other = ::open(dir.Path("echo.SQD").c_str(), O_RDONLY);
  ASSERT_GE(other, 0);
  ::close(other);
  EXPECT_EQ(OtherProcessCanLock(dir.Path("echo.SQD"), 0), 0);

  area.area->Close();
  EXPECT_EQ(OtherProcessCanLock(dir.Path("echo.SQD"), 0), 1);
}

// Another writer is between linking its frame to the old last one and writing the
// header when this one opens the area: this one waits for the lock and appends to what
// the other leaves, never mending the other's half append while it is at work.
TEST(BaseFiles, BaseCaughtMidAppendByAnotherWriterOpensOnceItLetsGo) {
  const testing::SquishBase base = test::SampleBuilder(2).Build();
  const test::ExpectedFiles other =
      test::ExpectedAfterAppend(base.sqd, base.sqi, test::PosterParts("Other"));
  const uint32_t link_at = base.message_frames.back() + testing::squish::kFrameNext;
  const Bytes link(other.sqd.begin() + link_at, other.sqd.begin() + link_at + 4);
  const Bytes other_header(other.sqd.begin(), other.sqd.begin() + 256);
  const struct {
    const char* name;
    Bytes after;  // what the other writer writes before letting go
    off_t after_offset;
    bool other_finishes;
  } cases[] = {
      {"it gives up and unlinks its frame", {0, 0, 0, 0}, link_at, false},
      {"it writes its header", other_header, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    // Frame and index record are in; the link follows under the other writer's lock.
    Bytes sqd = other.sqd;
    std::copy(base.sqd.begin(), base.sqd.begin() + 256, sqd.begin());
    testing::PatchLe32(sqd, link_at, 0);
    dir.WriteFile("echo.SQD", sqd);
    dir.WriteFile("echo.SQI", other.sqi);
    LockHolder holder(dir.Path("echo.SQD"), milliseconds(800),
                      {static_cast<off_t>(link_at), link, c.after_offset, c.after});
    ASSERT_TRUE(holder.holding());

    const test::PostParts ours = test::PosterParts("Ours");
    const test::PostOutcome outcome = test::PostOnce(dir.Path("echo"), ours);
    EXPECT_EQ(outcome.area_error, AreaOpenError::kNone);
    EXPECT_EQ(outcome.write, WriteResult::kWritten);
    const test::ExpectedFiles expected =
        c.other_finishes ? test::ExpectedAfterAppend(other.sqd, other.sqi, ours)
                         : test::ExpectedAfterAppend(base.sqd, base.sqi, ours);
    EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQD"), expected.sqd));
    EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQI"), expected.sqi));
  }
}

// A half append left by a dead writer is mended only by whoever holds the lock.
TEST(BaseFiles, HalfAppendStaysAsItIsWhileTheLockIsHeldElsewhere) {
  testing::TempDir dir;
  const testing::SquishBase base = test::SampleBuilder(2).Build();
  const test::PostParts parts = test::PosterParts("Half way");
  const test::ExpectedFiles linked = test::LinkedWithoutHeader(base.sqd, base.sqi, parts);
  dir.WriteFile("echo.SQD", linked.sqd);
  dir.WriteFile("echo.SQI", linked.sqi);
  std::optional<Library> library = Library::Open(MakeInitBlock(2));
  ASSERT_TRUE(library.has_value());
  {
    LockHolder holder(dir.Path("echo.SQD"), milliseconds(0));
    ASSERT_TRUE(holder.holding());
    const OpenedArea area =
        library->OpenArea(OpenBaseFiles(dir.Path("echo"), milliseconds(300)).io);
    EXPECT_EQ(area.error, AreaOpenError::kNotSound);
    EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQD"), linked.sqd));
    EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQI"), linked.sqi));
  }
  EXPECT_NE(library->OpenArea(dir.Path("echo"), 0, 2).area, nullptr);
  const test::ExpectedFiles whole = test::ExpectedAfterAppend(base.sqd, base.sqi, parts);
  EXPECT_TRUE(test::SameBytes(dir.ReadBytes("echo.SQD"), whole.sqd));
}

TEST(BaseFiles, SeveralProcessesAppendingAtOnceLoseNoMessage) {
  constexpr int kPerProcess = 25;
  testing::TempDir dir;
  const testing::SquishBase base = test::SampleBuilder(2).Build();
  ASSERT_TRUE(base.Write(dir.Path("echo")));

  const std::vector<pid_t> children = test::StartPosters(dir.Path("echo"), {"A ", "B ", "C ", "D "}, kPerProcess);
  for (pid_t pid : children) ASSERT_GT(pid, 0);
  for (pid_t pid : children) EXPECT_EQ(WaitExit(pid), 0);

  EXPECT_EQ(testing::CheckSound(dir.Path("echo")), std::vector<std::string>{});
  const auto files = testing::LoadSquishFiles(dir.Path("echo"));
  ASSERT_TRUE(files.has_value());
  const testing::SquishReadResult read = testing::ReadSquish(files->sqd, files->sqi);
  ASSERT_EQ(read.messages.size(), base.messages.size() + 4 * kPerProcess);
  for (size_t i = 0; i < base.messages.size(); ++i) {
    EXPECT_EQ(read.messages[i].message, base.messages[i]);
  }
  std::map<std::string, int> seen;
  std::map<char, int> next_of;  // each process's messages stand in its own order
  for (size_t i = base.messages.size(); i < read.messages.size(); ++i) {
    const std::string& subject = read.messages[i].message.subject;
    ++seen[subject];
    EXPECT_EQ(std::stoi(subject.substr(2)), next_of[subject[0]]++) << subject;
  }
  EXPECT_EQ(seen.size(), 4u * kPerProcess);
  for (const auto& [subject, count] : seen) EXPECT_EQ(count, 1) << subject;
}

}  // namespace
}  // namespace vuno::msgbase
