#include "scan/name_hash.h"

#include <gtest/gtest.h>

#include <string>

namespace vuno::scan {
namespace {

// The texts are read in overlapping words: every length up to a subject's, and a
// difference at every place, must still be seen, and equal texts must hash alike
// wherever they lie in memory.
TEST(SameText, SeesEveryByteAtEveryLength) {
  for (size_t length = 0; length <= 80; ++length) {
    std::string a(length, 'x');
    for (size_t i = 0; i < length; ++i) a[i] = static_cast<char>('A' + (i * 7) % 26);
    const std::string copy = "." + a;  // the same bytes at another alignment
    const std::string_view b(copy.data() + 1, length);
    SCOPED_TRACE(length);
    EXPECT_TRUE(SameText(a, b));
    EXPECT_EQ(HashName(a, 12345), HashName(b, 12345));
    EXPECT_FALSE(SameText(a, a + "x"));
    for (size_t i = 0; i < length; ++i) {
      std::string changed = a;
      changed[i] = '\0';
      EXPECT_FALSE(SameText(a, changed)) << "byte " << i;
      EXPECT_NE(HashName(a, 12345), HashName(changed, 12345)) << "byte " << i;
    }
  }
}

}  // namespace
}  // namespace vuno::scan
