/*
 * Runs ReplaceFileContents on real files, through both its ways of storing: a fresh file renamed
 * over the old one, and a rewrite in place. The ReplaceIo hooks bring a failure, a rival edit or a
 * signal to a chosen moment, and the tests then check the contents and count the files left in the
 * folder. Signals that end the process are tried in a forked child, so that the test process lives
 * on to look at the result.
 */
#include "platform/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include "testing/temp_dir.h"

namespace vuno::platform {
namespace {

const std::string kOld = "SetAuto\r\nStartLog\r\nLastDay 1\r\nLastMon 1\r\nMecFile\r\n" + std::string(5000, ';') + "\r\n";
// Shares its first 27 bytes with kOld and is two bytes longer (5054 against 5052), so an in-place
// rewrite starts at offset 27, and undoing it takes a cut as well as a write.
const std::string kNew = "SetAuto\r\nStartLog\r\nLastDay 22\r\nLastMon 12\r\nMecFile\r\n" + std::string(5000, ';') + "\r\n";

// Names with a leading dot are skipped, which drops "." and ".."; a fresh file is named after its
// target with a suffix, so it is counted here.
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
    // The count starts at 1, so a `failing` of 0 never fails. One call alone fails, which lets the
    // writes that put the old bytes back in place succeed.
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
      // A run without failure counts the writes: at 7 bytes each, 722 for the fresh file (5054
      // bytes) and 719 in place (5027 bytes). The loop below then fails each of them in turn.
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
  // Six bytes longer than the old content handed over, so the size check refuses before anything
  // is written.
  dir.WriteFile("vuno.cfg", kOld + "more\r\n");
  const int fd = open(dir.Path("vuno.cfg").c_str(), O_RDWR);
  EXPECT_FALSE(ReplaceFileContents(dir.Path("vuno.cfg"), fd, kOld, kNew));
  close(fd);
  EXPECT_EQ(dir.ReadFile("vuno.cfg"), kOld + "more\r\n");
}

TEST(FileReplace, FileReplacedSinceItWasOpenedIsLeftAsTheSysopWroteIt) {
  for (bool fresh_file : {true, false}) {
    SCOPED_TRACE(fresh_file ? "fresh file renamed over it" : "in place");
    testing::TempDir dir;
    dir.WriteFile("vuno.cfg", kOld);
    const int fd = open(dir.Path("vuno.cfg").c_str(), O_RDWR);
    // An editor saves by writing a new file and renaming it over the old one.
    dir.WriteFile("edited", kOld);
    // The descriptor still refers to the old file, while the path names another with the same
    // bytes and size. Only the device and inode tell them apart.
    ASSERT_EQ(rename(dir.Path("edited").c_str(), dir.Path("vuno.cfg").c_str()), 0);
    ReplaceIo io;
    io.allow_fresh_file = fresh_file;
    EXPECT_FALSE(ReplaceFileContents(dir.Path("vuno.cfg"), fd, kOld, kNew, io));
    close(fd);
    EXPECT_EQ(dir.ReadFile("vuno.cfg"), kOld);
    EXPECT_EQ(FilesIn(dir.path()), 1);
  }
}

TEST(FileReplace, ReplacementDuringTheWriteIsLeftAlone) {
  testing::TempDir dir;
  dir.WriteFile("vuno.cfg", kOld);
  const int fd = open(dir.Path("vuno.cfg").c_str(), O_RDWR);
  ReplaceIo io;
  // Called after the first check that the path still names the opened file, so the edit must be
  // caught by the second check, just before the rename.
  io.on_fresh_file = [&] {
    dir.WriteFile("edited", "NoTone\r\n");
    ASSERT_EQ(rename(dir.Path("edited").c_str(), dir.Path("vuno.cfg").c_str()), 0);
  };
  EXPECT_FALSE(ReplaceFileContents(dir.Path("vuno.cfg"), fd, kOld, kNew, io));
  close(fd);
  EXPECT_EQ(dir.ReadFile("vuno.cfg"), "NoTone\r\n");
  EXPECT_EQ(FilesIn(dir.path()), 1);
}

TEST(FileReplace, SymbolicLinkIsFollowedAndModeKept) {
  testing::TempDir dir;
  dir.MakeDir("real");
  dir.WriteFile("real/vuno.cfg", kOld);
  // Differs from the 0600 the fresh file is created with, so the mode found later must have been
  // carried over.
  ASSERT_EQ(chmod(dir.Path("real/vuno.cfg").c_str(), 0640), 0);
  ASSERT_EQ(symlink("real/vuno.cfg", dir.Path("vuno.cfg").c_str()), 0);
  const int fd = open(dir.Path("vuno.cfg").c_str(), O_RDWR);
  EXPECT_TRUE(ReplaceFileContents(dir.Path("vuno.cfg"), fd, kOld, kNew));
  close(fd);
  struct stat link {}, real {};
  ASSERT_EQ(lstat(dir.Path("vuno.cfg").c_str(), &link), 0);
  // A rename onto the link's own name would have put a plain file in its place.
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  ASSERT_EQ(stat(dir.Path("real/vuno.cfg").c_str(), &real), 0);
  EXPECT_EQ(real.st_mode & 07777, 0640u);
  EXPECT_EQ(real.st_uid, getuid());
  EXPECT_EQ(dir.ReadFile("real/vuno.cfg"), kNew);
  EXPECT_EQ(FilesIn(dir.Path("real")), 1);
}

// Replaces vuno.cfg (holding kOld) by `content` in a child process, whose `io` is
// made by `make_io` for the signal, and checks that the signal ended the child.
void ReplaceEndedBy(int signal_number, const testing::TempDir& dir, const std::string& content,
                    const std::function<ReplaceIo(int signal_number)>& make_io) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // An ignored signal would be inherited through fork and stay ignored, and the child would then
    // not be ended by it.
    signal(signal_number, SIG_DFL);
    const int fd = open(dir.Path("vuno.cfg").c_str(), O_RDWR);
    (void)ReplaceFileContents(dir.Path("vuno.cfg"), fd, kOld, content, make_io(signal_number));
    // Reached only when the signal did not end the child. _exit runs no destructors, so the
    // child's copy of the temporary folder object does not act on the parent's files.
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), signal_number);
}

// A child process is ended by each signal while its fresh file exists.
TEST(FileReplace, EndingSignalRemovesTheFreshFile) {
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal_number));
    testing::TempDir dir;
    dir.WriteFile("vuno.cfg", kOld);
    ReplaceEndedBy(signal_number, dir, kNew, [&](int s) {
      ReplaceIo io;
      io.on_fresh_file = [&dir, s] {
        if (FilesIn(dir.path()) != 2) _exit(3);  // the fresh file must exist here
        // Raised before the first write and the rename: the old contents must stay, and the
        // handler has to remove the fresh file, since no destructor runs.
        raise(s);
      };
      return io;
    });
    EXPECT_EQ(dir.ReadFile("vuno.cfg"), kOld);
    EXPECT_EQ(FilesIn(dir.path()), 1);
  }
}

// Rewritten in place (no file can be made beside it), a configuration that shrinks is
// written, then cut: a signal between the two waits for the cut, else the old file's
// last bytes would stay behind the new ones.
TEST(FileReplace, EndingSignalDuringAnInPlaceRewriteWaitsForItsEnd) {
  // Shares 23 bytes with kOld and is 32 long: the rewrite puts 9 bytes at offset 23, then cuts the
  // file from 5052 bytes to 32.
  const std::string shorter = "SetAuto\r\nStartLog\r\nLastYea 126\r\n";
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal_number));
    testing::TempDir dir;
    dir.WriteFile("vuno.cfg", kOld);
    ReplaceEndedBy(signal_number, dir, shorter, [](int s) {
      ReplaceIo io;
      io.allow_fresh_file = false;
      io.write_at = [s](int out, const char* bytes, size_t n, off_t offset) {
        const ssize_t written = pwrite(out, bytes, n, offset);
        // Lands between the write and the cut. The deferring handler just records the signal,
        // which is raised again once the rewrite is over and the former handlers are back; that
        // second raise ends the child.
        raise(s);
        return written;
      };
      return io;
    });
    EXPECT_EQ(dir.ReadFile("vuno.cfg"), shorter);
  }
}

TEST(FileReplace, OnlyPlainFilesAreReplaced) {
  testing::TempDir dir;
  const int fd = open("/dev/null", O_RDWR);
  // The old content is given as empty to agree with a size of 0, so the refusal rests on the
  // plain-file check.
  EXPECT_FALSE(ReplaceFileContents("/dev/null", fd, "", kNew));
  close(fd);
}

}  // namespace
}  // namespace vuno::platform
