#include "platform/data_read_ahead.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace vuno::platform {
namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;

// Writes the file and pushes it out of the page cache; false where the system keeps
// it (a file system in memory).
bool WriteUncached(const testing::TempDir& dir, const std::string& name, uint64_t size) {
  dir.WriteFile(name, std::string(size, 'x'));
  const int fd = ::open(dir.Path(name).c_str(), O_RDONLY);
  if (fd < 0) return false;
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  bool out = map != MAP_FAILED;
  if (out) {
    std::vector<unsigned char> pages((size + 4095) / 4096);
    out = ::mincore(map, size, pages.data()) == 0;
    for (const unsigned char page : pages) out = out && (page & 1) == 0;
    ::munmap(map, size);
  }
  ::close(fd);
  return out;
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
    uint64_t advised_after;  // in total, once the plan has nothing more to ask for
  } steps[] = {
      {0, 3 * kMiB},  // a whole; b's first piece would pass the bound
      {1, 6 * kMiB},  // b whole; c waits
      {2, 9 * kMiB},  // nothing opens for the missing area, so c is next
      {3, 9 * kMiB},
      {4, 9 * kMiB},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.walking);
    plan.Walking(step.walking);
    while (plan.AdviseNext()) EXPECT_LE(plan.bytes_ahead(), 4 * kMiB);
    EXPECT_EQ(plan.bytes_advised(), step.advised_after);
  }
  EXPECT_EQ(plan.bytes_ahead(), 0u);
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
}

// Both variants of the program-facing side: the advice never blocks the scan, and a
// read-ahead ended early (the scan stopped) leaves nothing behind.
TEST(DataReadAhead, TakesTheScansNewsAndEndsCleanly) {
  testing::TempDir dir;
  dir.WriteFile("a.SQD", std::string(kMiB, 'x'));
  {
    DataReadAhead read_ahead;
    EXPECT_GT(read_ahead.areas_wanted(), 0u);
    read_ahead.Coming(0, {dir.Path("a.SQD")});
    read_ahead.Coming(1, {dir.Path("b.SQD")});
    read_ahead.Walking(0);
    read_ahead.Walking(1);
  }
  DataReadAhead unused;
  EXPECT_GE(ReadAheadPlan::DefaultBound(), 16 * kMiB);
  EXPECT_LE(ReadAheadPlan::DefaultBound(), 256 * kMiB);
}

}  // namespace
}  // namespace vuno::platform
