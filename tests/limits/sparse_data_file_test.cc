// A data file of 4 GiB, sparse so that it costs no disk space, whose chain runs into
// offsets past 2 GiB: frame offsets are signed 32-bit, so such a link is negative and
// the walk must end there as a damaged chain, having counted only the frames before it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testing/bytes.h"
#include "testing/squish_layout.h"
#include "tests/limits/limits_board.h"

namespace vuno::limits {
namespace {

namespace sq = testing::squish;

constexpr uint64_t kFileSize = (uint64_t{4} << 30) + 4096;
constexpr uint64_t kMostBlocksUsed = 64 << 20;  // bytes; far above what the few frames need

struct Frame {
  uint32_t offset;
  uint32_t next;
  std::string from;
};

// Writes a file of kFileSize bytes holding the header (count, first frame) and the
// frames at their offsets, nothing else. False when the file system cannot hold it
// sparsely.
bool WriteSparseBase(const std::string& path, uint32_t count, uint32_t first,
                     const std::vector<Frame>& frames) {
  testing::SquishBuilder builder;
  for (const Frame& f : frames) builder.Add(Arrived(f.from, 1995, 3, 4));
  const testing::SquishBase base = builder.Build();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  bool ok = ::ftruncate(fd, static_cast<off_t>(kFileSize)) == 0;
  testing::Bytes header(base.sqd.begin(), base.sqd.begin() + sq::kBaseHeaderSize);
  testing::PatchLe32(header, sq::kBaseNumMsg, count);
  testing::PatchLe32(header, sq::kBaseBeginFrame, first);
  ok = ok && ::pwrite(fd, header.data(), header.size(), 0) == static_cast<ssize_t>(header.size());
  for (size_t i = 0; ok && i < frames.size(); ++i) {
    const size_t end = i + 1 < frames.size() ? base.message_frames[i + 1] : base.sqd.size();
    testing::Bytes frame(base.sqd.begin() + base.message_frames[i], base.sqd.begin() + end);
    testing::PatchLe32(frame, sq::kFrameNext, frames[i].next);
    ok = ::pwrite(fd, frame.data(), frame.size(), frames[i].offset) ==
         static_cast<ssize_t>(frame.size());
  }
  struct stat st {};
  ok = ok && ::fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_size) == kFileSize &&
       static_cast<uint64_t>(st.st_blocks) * 512 < kMostBlocksUsed;
  return ::close(fd) == 0 && ok;
}

class SparseDataFile : public ::testing::TestWithParam<Program> {};

TEST_P(SparseDataFile, ChainPastTwoGibEndsAsDamaged) {
  const struct {
    const char* name;
    uint32_t first;
    std::vector<Frame> frames;
    const char* user_lst;
  } cases[] = {
      {"link past 2 GiB after three frames",
       256,
       {{256, 0x40000000, "Anna"},
        {0x40000000, 0x7FFFFF00, "Bob"},
        {0x7FFFFF00, 0x80000100, "Carl"},
        {0x80000100, 0, "Dora"}},
       "  0001 => Anna\n  0001 => Bob\n  0001 => Carl\n"},
      {"first frame past 2 GiB", 0x90000000, {{0x90000000, 0, "Dora"}}, ""},
      {"link to the last bytes of the file", 256, {{256, 0xFFFFFFF0, "Anna"}}, "  0001 => Anna\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    struct statvfs fs {};
    ASSERT_EQ(::statvfs(board.dir.path().c_str(), &fs), 0);
    if (static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize < 2 * kMostBlocksUsed) {
      GTEST_SKIP() << "less than " << 2 * kMostBlocksUsed << " bytes free under "
                   << board.dir.path();
    }
    if (!WriteSparseBase(board.dir.Path("big.SQD"), static_cast<uint32_t>(c.frames.size()), c.first,
                         c.frames)) {
      GTEST_SKIP() << "no sparse file of " << kFileSize << " bytes under " << board.dir.path();
    }
    board.Write("liste.lst", "big\r\n");
    board.Write("vuno.cfg", "; limits\r\n");
    board.Write("user.bbs", "");

    const testing::RunResult run = board.Run(GetParam());
    EXPECT_EQ(run.exit_code, 0);
    const std::string count = std::to_string(c.frames.size());
    EXPECT_NE(run.out.find("\n Processing big.SQD   ...   " + count), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("\nR-ERROR! Damaged message chain in big.SQD"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("!!! Errors found !!!"), std::string::npos);
    const std::string log = board.Read("VUNO.LOG");
    EXPECT_NE(log.find("   " + count + "\nR-ERROR! Damaged message chain in big.SQD\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(board.Read("user.lst"), c.user_lst);
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, SparseDataFile, ::testing::ValuesIn(Programs()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vuno::limits
