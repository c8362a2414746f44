/*
 * Runs PublishFile on real files, links, a FIFO and a device, and checks both the result and what
 * is left on disk. The inode number tells the two ways of storing apart: it changes when a fresh
 * file is renamed over the old one and stays when the report is rewritten in place. Folder
 * listings show that no fresh file remains. Checks that rely on a folder without write permission
 * are left out for root.
 */
#include "platform/published_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "testing/temp_dir.h"

namespace vuno::platform {
namespace {

TEST(PublishFile, ReplacesTheFileAndKeepsItsModeLeavingNothingBeside) {
  testing::TempDir dir;
  const std::string path = dir.Path("stats.html");
  ASSERT_TRUE(PublishFile(path, "first"));
  EXPECT_EQ(dir.ReadFile("stats.html"), "first");
  // The mode of a newly made file depends on the umask, so a known one is set before the second
  // publishing has to keep it.
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  ASSERT_TRUE(PublishFile(path, "second, longer"));
  EXPECT_EQ(dir.ReadFile("stats.html"), "second, longer");
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  // The mask drops the file type from st_mode and leaves the permission bits.
  EXPECT_EQ(after.st_mode & 07777, 0644u);
  EXPECT_NE(after.st_ino, before.st_ino);  // a new file: a reader of the old one keeps it whole
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"stats.html"}));
}

TEST(PublishFile, FollowsASymbolicLinkAndKeepsIt) {
  testing::TempDir dir;
  dir.MakeDir("www");
  dir.WriteFile("www/stats.json", "old");
  ASSERT_EQ(::symlink("www/stats.json", dir.Path("link.json").c_str()), 0);
  ASSERT_TRUE(PublishFile(dir.Path("link.json"), "new"));
  struct stat st {};
  // lstat looks at the link itself; stat would follow it and could not tell whether the link is
  // still there.
  ASSERT_EQ(::lstat(dir.Path("link.json").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(dir.ReadFile("www/stats.json"), "new");
  // The fresh file is made beside the target, so a leftover would show up in www and not beside
  // the link.
  EXPECT_EQ(dir.Names("www"), (std::set<std::string>{"stats.json"}));
}

TEST(PublishFile, FollowsLinksThatLeadNowhereYetAndFailsOnALoop) {
  testing::TempDir dir;
  dir.MakeDir("www");
  dir.MakeDir("links");
  // Each link is resolved from its own folder: stats.html leads to links/page, and from links the
  // path ../www/stats.html is www/stats.html, which does not exist yet.
  ASSERT_EQ(::symlink("../www/stats.html", dir.Path("links/page").c_str()), 0);
  ASSERT_EQ(::symlink("links/page", dir.Path("stats.html").c_str()), 0);
  ASSERT_TRUE(PublishFile(dir.Path("stats.html"), "made"));
  EXPECT_EQ(dir.ReadFile("www/stats.html"), "made");
  struct stat st {};
  ASSERT_EQ(::lstat(dir.Path("stats.html").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::lstat(dir.Path("links/page").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(dir.Names("www"), (std::set<std::string>{"stats.html"}));
  EXPECT_EQ(dir.Names("links"), (std::set<std::string>{"page"}));

  ASSERT_EQ(::symlink("no/such/folder/x", dir.Path("nowhere").c_str()), 0);
  EXPECT_FALSE(PublishFile(dir.Path("nowhere"), "x"));
  // A link to itself has no final target, so publishing fails and the link stays as it is.
  ASSERT_EQ(::symlink("loop", dir.Path("loop").c_str()), 0);
  EXPECT_FALSE(PublishFile(dir.Path("loop"), "x"));
  ASSERT_EQ(::lstat(dir.Path("loop").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(PublishFile, FailsWithoutTouchingAnythingWhereNoFileCanBeMade) {
  testing::TempDir dir;
  EXPECT_FALSE(PublishFile(dir.Path("no/such/folder/stats.html"), "x"));
  EXPECT_FALSE(PublishFile("", "x"));
  dir.MakeDir("locked");
  ASSERT_EQ(::chmod(dir.Path("locked").c_str(), 0555), 0);
  if (::geteuid() != 0) {  // root writes into any folder
    EXPECT_FALSE(PublishFile(dir.Path("locked/stats.html"), "new"));
    EXPECT_EQ(dir.Names("locked"), (std::set<std::string>{}));
  }
  ASSERT_EQ(::chmod(dir.Path("locked").c_str(), 0755), 0);
}

// A folder the run may not write, or a name so long that no fresh name fits beside
// it: a report that is there is rewritten in place, shorter or longer, keeping its inode.
TEST(PublishFile, RewritesAReportInPlaceWhereNoFreshFileCanBeMade) {
  testing::TempDir dir;
  dir.MakeDir("locked");
  // File names commonly end at 255 bytes, so 250 leave room for only 5 more.
  const std::string long_name(250, 'p');
  for (const std::string& name : {std::string("locked/stats.html"), long_name}) {
    SCOPED_TRACE(name.substr(0, 20));
    dir.WriteFile(name, "the old page, rather long");
    const bool locked = name.starts_with("locked/");
    if (locked) {
      ASSERT_EQ(::chmod(dir.Path("locked").c_str(), 0555), 0);
      if (::geteuid() == 0) {  // root writes into any folder
        ASSERT_EQ(::chmod(dir.Path("locked").c_str(), 0755), 0);
        // The folder is writable again by now, and its report stays in it, so the listing after
        // the loop holds for root too.
        continue;
      }
    }
    struct stat before {};
    ASSERT_EQ(::stat(dir.Path(name).c_str(), &before), 0);
    // The new page has 8 bytes and the old one 25, so a rewrite that did not cut the file would
    // leave the old tail behind; the next one grows it to 32.
    ASSERT_TRUE(PublishFile(dir.Path(name), "new page"));
    EXPECT_EQ(dir.ReadFile(name), "new page");
    ASSERT_TRUE(PublishFile(dir.Path(name), "the newest page, longer than all"));
    EXPECT_EQ(dir.ReadFile(name), "the newest page, longer than all");
    struct stat after {};
    ASSERT_EQ(::stat(dir.Path(name).c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    if (locked) {
      EXPECT_EQ(dir.Names("locked"), (std::set<std::string>{"stats.html"}));
      ASSERT_EQ(::chmod(dir.Path("locked").c_str(), 0755), 0);
    }
  }
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"locked", long_name}));
  // Here there is neither room for a fresh name nor an old report to fall back on.
  EXPECT_FALSE(PublishFile(dir.Path(std::string(250, 'q')), "no such report to rewrite"));
}

TEST(PublishFile, WritesADeviceInPlaceAndRefusesAFifoWithoutReader) {
  EXPECT_TRUE(PublishFile("/dev/null", "into nothing"));
  struct stat st {};
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  testing::TempDir dir;
  ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
  // Opening a FIFO for writing without blocking fails at once when nobody reads it, so the test
  // cannot hang here.
  EXPECT_FALSE(PublishFile(dir.Path("fifo"), "nobody reads"));
  ASSERT_EQ(::stat(dir.Path("fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
}  // namespace vuno::platform
