/*
 * Tries link following and file identity on real files, hard links and symbolic links in a
 * temporary folder. The first test compares the path text FinalLinkTarget gives back; the second
 * compares pairs of paths, then an open descriptor with paths.
 */
#include "platform/file_identity.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "testing/temp_dir.h"

namespace vuno::platform {
namespace {

TEST(FinalLinkTarget, FollowsLinksFromWhereTheyLieAlsoIntoNothing) {
  testing::TempDir dir;
  dir.MakeDir("www");
  dir.WriteFile("www/real.html", "x");
  ASSERT_EQ(::symlink("../www/real.html", dir.Path("www/up.html").c_str()), 0);
  ASSERT_EQ(::symlink("www/up.html", dir.Path("chain.html").c_str()), 0);
  ASSERT_EQ(::symlink("www/none.html", dir.Path("dangling.html").c_str()), 0);
  ASSERT_EQ(::symlink(dir.Path("www/real.html").c_str(), dir.Path("absolute.html").c_str()), 0);
  // Two links that name each other: the walk gives up after its limit of links and returns empty.
  ASSERT_EQ(::symlink("loop.b", dir.Path("loop.a").c_str()), 0);
  ASSERT_EQ(::symlink("loop.a", dir.Path("loop.b").c_str()), 0);
  EXPECT_EQ(FinalLinkTarget(dir.Path("www/real.html")), dir.Path("www/real.html"));
  // The link's folder and its content are joined as text and not tidied: "www/" and
  // "../www/real.html" keep the ".." in the result.
  EXPECT_EQ(FinalLinkTarget(dir.Path("chain.html")), dir.Path("www/../www/real.html"));
  EXPECT_EQ(FinalLinkTarget(dir.Path("dangling.html")), dir.Path("www/none.html"));
  EXPECT_EQ(FinalLinkTarget(dir.Path("absolute.html")), dir.Path("www/real.html"));
  EXPECT_EQ(FinalLinkTarget(dir.Path("nothing.html")), dir.Path("nothing.html"));
  EXPECT_EQ(FinalLinkTarget(dir.Path("loop.a")), std::nullopt);
}

TEST(FileIdentity, OneFileUnderEveryNameAndNoOtherFile) {
  testing::TempDir dir;
  dir.MakeDir("sub");
  dir.WriteFile("user.bbs", "users");
  dir.WriteFile("other", "other");
  ASSERT_EQ(::link(dir.Path("user.bbs").c_str(), dir.Path("sub/hard").c_str()), 0);
  ASSERT_EQ(::symlink("../user.bbs", dir.Path("sub/soft").c_str()), 0);
  // Leads to a name that does not exist, so it can match area.SQL only by canonical path, not by
  // inode.
  ASSERT_EQ(::symlink("../area.SQL", dir.Path("sub/dangling").c_str()), 0);
  // A link to itself leaves the identity unresolvable, which makes it unequal even to itself.
  ASSERT_EQ(::symlink("loop", dir.Path("loop").c_str()), 0);
  const struct {
    std::string a, b;
    bool same;
  } cases[] = {
      {dir.Path("user.bbs"), dir.Path("./sub/../user.bbs"), true},
      {dir.Path("user.bbs"), dir.Path("sub/hard"), true},
      {dir.Path("user.bbs"), dir.Path("sub/soft"), true},
      {dir.Path("user.bbs"), dir.Path("other"), false},
      {dir.Path("area.SQL"), dir.Path("sub/../area.SQL"), true},   // neither exists yet
      {dir.Path("area.SQL"), dir.Path("sub/dangling"), true},
      {dir.Path("area.SQL"), dir.Path("area.sql"), false},
      {dir.Path("area.SQL"), dir.Path("user.bbs"), false},
      {dir.Path("loop"), dir.Path("loop"), false},                 // names no file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    EXPECT_EQ(FileIdentity::OfPath(c.a).SameFileAs(FileIdentity::OfPath(c.b)), c.same);
    // Asked both ways round, as the answer must not depend on which side is `this`.
    EXPECT_EQ(FileIdentity::OfPath(c.b).SameFileAs(FileIdentity::OfPath(c.a)), c.same);
  }
  const int fd = ::open(dir.Path("user.bbs").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  const FileIdentity open = FileIdentity::OfOpenFile(fd);
  EXPECT_TRUE(open.SameFileAs(FileIdentity::OfPath(dir.Path("sub/soft"))));
  EXPECT_FALSE(open.SameFileAs(FileIdentity::OfPath(dir.Path("other"))));
  // One side exists and the other does not, which settles it before any path is compared; an open
  // file has no path to compare.
  EXPECT_FALSE(open.SameFileAs(FileIdentity::OfPath(dir.Path("area.SQL"))));
  ::close(fd);
}

}  // namespace
}  // namespace vuno::platform
