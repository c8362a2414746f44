#include "platform/data_read_ahead.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "testing/temp_dir.h"

namespace vuno::platform {
namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;

// How many of the file's pages are in the page cache, and how many it has; -1 when
// that cannot be found out.
std::pair<int64_t, int64_t> PagesCached(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size == 0) {
    if (fd >= 0) ::close(fd);
    return {-1, -1};
  }
  const size_t size = static_cast<size_t>(st.st_size);
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  ::close(fd);
  if (map == MAP_FAILED) return {-1, -1};
  std::vector<unsigned char> pages((size + 4095) / 4096);
  int64_t cached = ::mincore(map, size, pages.data()) == 0 ? 0 : -1;
  for (const unsigned char page : pages) cached += cached >= 0 && (page & 1) != 0;
  ::munmap(map, size);
  return {cached, static_cast<int64_t>(pages.size())};
}

bool Cached(const testing::TempDir& dir, const std::string& name) {
  const auto [cached, pages] = PagesCached(dir.Path(name));
  return cached >= 0 && cached == pages;
}

// Writes the file and pushes it out of the page cache; false where the system keeps
// it (a file system in memory).
bool WriteUncached(const testing::TempDir& dir, const std::string& name, uint64_t size) {
  dir.WriteFile(name, std::string(size, 'x'));
  const int fd = ::open(dir.Path(name).c_str(), O_RDONLY);
  if (fd < 0) return false;
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
  return PagesCached(dir.Path(name)).first == 0;
}

TEST(ReadAheadPlan, AsksNoFurtherAheadThanTheBoundAndMovesOnWithTheWalk) {
  testing::TempDir dir;
  for (const char* name : {"a.SQD", "b.sqd", "c.SQD"}) {
    if (!WriteUncached(dir, name, 3 * kMiB)) GTEST_SKIP() << "the page cache keeps these files";
  }
  ReadAheadPlan plan(4 * kMiB);
  plan.Coming(0, {dir.Path("a.SQD"), dir.Path("a.sqd")});
  plan.Coming(1, {dir.Path("b.SQD"), dir.Path("b.sqd")});  // the lower-case name
  plan.Coming(2, {dir.Path("missing.SQD")});
  plan.Coming(3, {dir.Path("c.SQD")});
  const struct {
    uint64_t walking;
    uint64_t ahead;  // once the plan has nothing more to ask for
  } steps[] = {
      {0, 3 * kMiB},  // a whole; b's first piece would pass the bound
      {1, 3 * kMiB},  // b whole; c waits
      {2, 3 * kMiB},  // nothing opens for the missing area, so c is next
      {3, 3 * kMiB},
      {4, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.walking);
    plan.Walking(step.walking);
    while (plan.AdviseNext()) EXPECT_LE(plan.bytes_ahead(), 4 * kMiB);
    EXPECT_EQ(plan.bytes_ahead(), step.ahead);
  }
  EXPECT_GT(plan.bytes_advised(), 0u);
  for (const char* name : {"a.SQD", "b.sqd", "c.SQD"}) EXPECT_TRUE(Cached(dir, name)) << name;
}

TEST(ReadAheadPlan, PassesOverFilesAlreadyCachedAndWhatIsNoPlainFile) {
  testing::TempDir dir;
  dir.WriteFile("warm.SQD", std::string(3 * kMiB, 'x'));  // just written: in the cache
  ASSERT_EQ(::mkfifo(dir.Path("fifo.SQD").c_str(), 0600), 0);
  dir.MakeDir("folder.SQD");
  ReadAheadPlan plan(64 * kMiB);
  plan.Coming(0, {dir.Path("warm.SQD")});
  plan.Coming(1, {dir.Path("fifo.SQD")});  // and does not hang
  plan.Coming(2, {dir.Path("folder.SQD")});
  plan.Walking(0);
  while (plan.AdviseNext()) {
  }
  EXPECT_EQ(plan.bytes_advised(), 0u);
  EXPECT_EQ(plan.bytes_ahead(), 3 * kMiB);  // looked at all the same, within the bound
}

// An area is settled once none of its pieces is being read and the bound lets in no
// further one: a file larger than the bound is settled with the bound reached.
TEST(ReadAheadPlan, AnAreaIsSettledWhenNothingMoreOfItCanBeRead) {
  testing::TempDir dir;
  if (!WriteUncached(dir, "big.SQD", 6 * kMiB)) GTEST_SKIP() << "the page cache keeps these files";
  ReadAheadPlan plan(4 * kMiB);
  plan.Coming(0, {dir.Path("big.SQD")});
  plan.Walking(0);
  EXPECT_FALSE(plan.Settled(0));  // not even opened
  ReadAheadPlan::Piece piece;
  ASSERT_TRUE(plan.NextPiece(piece));
  EXPECT_FALSE(plan.Settled(0));  // being read
  ReadAheadPlan::Advise(piece);
  plan.Done(piece);
  EXPECT_FALSE(plan.Settled(0));  // the second piece fits the bound
  while (plan.AdviseNext()) {
  }
  EXPECT_EQ(plan.bytes_ahead(), 4 * kMiB);
  EXPECT_TRUE(plan.Settled(0));
  EXPECT_TRUE(plan.Settled(7));  // not held
}

// The program-facing side (the variant linked here: helper threads): a file that is
// not cached is read into the cache while the caller goes on, and a read-ahead ended
// early (the scan stopped) leaves nothing behind.
TEST(DataReadAhead, ReadsTheComingFilesAndEndsCleanly) {
  testing::TempDir dir;
  const bool uncached = WriteUncached(dir, "a.SQD", 3 * kMiB);
  dir.WriteFile("b.SQD", std::string(kMiB, 'x'));
  {
    DataReadAhead read_ahead;
    EXPECT_GT(read_ahead.areas_wanted(), 0u);
    read_ahead.Coming(0, {dir.Path("a.SQD")});
    read_ahead.Coming(1, {dir.Path("b.SQD")});
    read_ahead.Coming(2, {dir.Path("missing.SQD")});
    read_ahead.Walking(0);
    // The walk of an area waits for the pieces of its own file being read.
    if (uncached) {
      EXPECT_TRUE(Cached(dir, "a.SQD"));
    }
    read_ahead.Walking(1);
  }
  DataReadAhead unused;
  EXPECT_GE(ReadAheadPlan::DefaultBound(), 16 * kMiB);
  EXPECT_LE(ReadAheadPlan::DefaultBound(), 256 * kMiB);
}

}  // namespace
}  // namespace vuno::platform
