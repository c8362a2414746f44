/*
 * Checks ParseOriginAddress on complete, partial and malformed addresses, comparing all four parts
 * each time.
 */
#include <gtest/gtest.h>

#include "run/posting_step.h"

namespace vuno::run {
namespace {

TEST(OriginAddress, PartsAfterTheirSeparators) {
  // A part without digits gives 0, a leading blank is skipped, and the point -1 wraps to 65535 in
  // its 16 bits.
  struct Case {
    const char* text;
    uint16_t zone, net, node, point;
  } cases[] = {
      {"1:2/3.4", 1, 2, 3, 4}, {"3:45/6", 3, 45, 6, 0}, {"0:0/0.0", 0, 0, 0, 0},
      {"", 0, 0, 0, 0},        {" 2:240/1234", 2, 240, 1234, 0}, {"2:240", 2, 240, 0, 0},
      {"x:y/z.w", 0, 0, 0, 0}, {"2:240/1.-1", 2, 240, 1, 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const posting::Origin a = ParseOriginAddress(c.text);
    EXPECT_EQ(a.zone, c.zone);
    EXPECT_EQ(a.net, c.net);
    EXPECT_EQ(a.node, c.node);
    EXPECT_EQ(a.point, c.point);
  }
}

}  // namespace
}  // namespace vuno::run
