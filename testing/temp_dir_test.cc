// Temporary directories: fresh, writable, binary-safe and gone afterwards.
#include "testing/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vuno::testing {
namespace {

// Checks that two live directories have different paths, that files come back unchanged, and that
// the tree is gone once the inner scope ends; the path is copied out first because the object no
// longer exists at the last check.
TEST(TempDir, WritesReadsAndRemovesEverything) {
  std::string path;
  {
    TempDir dir;
    TempDir other;
    path = dir.path();
    EXPECT_NE(dir.path(), other.path());
    EXPECT_FALSE(dir.Exists("a.bin"));
    // The explicit length keeps the leading NUL; CR LF and 0x1A would show any text-mode
    // conversion.
    const std::string binary("\x00\x1A\r\n\xFF", 5);
    dir.WriteFile("a.bin", binary);
    dir.WriteFile("sub/dir/b.bin", Bytes{1, 2, 3});
    EXPECT_TRUE(dir.Exists("a.bin"));
    EXPECT_EQ(dir.ReadFile("a.bin"), binary);
    EXPECT_EQ(dir.ReadBytes("sub/dir/b.bin"), (Bytes{1, 2, 3}));
    EXPECT_THROW(dir.ReadFile("missing"), std::runtime_error);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace vuno::testing
