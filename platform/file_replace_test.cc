#include "platform/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace vuno::platform {
namespace {

const std::string kOld = "SetAuto\r\nStartLog\r\nLastDay 1\r\nLastMon 1\r\nMecFile\r\n" + std::string(5000, ';') + "\r\n";
const std::string kNew = "SetAuto\r\nStartLog\r\nLastDay 22\r\nLastMon 12\r\nMecFile\r\n" + std::string(5000, ';') + "\r\n";

int FilesIn(const std::string& dir) {
  int n = 0;
  DIR* d = opendir(dir.c_str());
  while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
  closedir(d);
  return n;
}

// Writes at most 7 bytes a call, so a replacement takes many writes; fails the N-th.
ReplaceIo FailingWrite(int failing, int* calls, bool fresh_file) {
  ReplaceIo io;
  io.allow_fresh_file = fresh_file;
  io.write_at = [failing, calls](int fd, const char* bytes, size_t n, off_t offset) -> ssize_t {
    if (++*calls == failing) return -1;
    return ::pwrite(fd, bytes, n < 7 ? n : 7, offset);
  };
  return io;
}

TEST(FileReplace, FailingWriteLeavesTheOldOrTheNewFileNeverAMix) {
  for (bool fresh_file : {true, false}) {
    SCOPED_TRACE(fresh_file ? "fresh file renamed over it" : "in place");
    int writes_needed = 0;
    {
      testing::TempDir dir;
      dir.WriteFile("vuno.cfg", kOld);
      const int fd = open(dir.Path("vuno.cfg").c_str(), O_RDWR);
      EXPECT_TRUE(ReplaceFileContents(dir.Path("vuno.cfg"), fd, kOld, kNew, FailingWrite(0, &writes_needed, fresh_file)));
      close(fd);
      EXPECT_EQ(dir.ReadFile("vuno.cfg"), kNew);
      EXPECT_EQ(FilesIn(dir.path()), 1);
    }
    ASSERT_GT(writes_needed, 10);
    for (int n = 1; n <= writes_needed; ++n) {
      SCOPED_TRACE(n);
      testing::TempDir dir;
      dir.WriteFile("vuno.cfg", kOld);
      const int fd = open(dir.Path("vuno.cfg").c_str(), O_RDWR);
      int calls = 0;
      EXPECT_FALSE(ReplaceFileContents(dir.Path("vuno.cfg"), fd, kOld, kNew, FailingWrite(n, &calls, fresh_file)));
      close(fd);
      ASSERT_EQ(dir.ReadFile("vuno.cfg"), kOld);
      EXPECT_EQ(FilesIn(dir.path()), 1);  // no stray fresh file left behind
    }
  }
}

TEST(FileReplace, FileThatChangedSinceItWasReadIsLeftAlone) {
  testing::TempDir dir;
  dir.WriteFile("vuno.cfg", kOld + "more\r\n");
  const int fd = open(dir.Path("vuno.cfg").c_str(), O_RDWR);
  EXPECT_FALSE(ReplaceFileContents(dir.Path("vuno.cfg"), fd, kOld, kNew));
  close(fd);
  EXPECT_EQ(dir.ReadFile("vuno.cfg"), kOld + "more\r\n");
}

}  // namespace
}  // namespace vuno::platform
