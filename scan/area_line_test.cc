/*
 * Feeds AreaBasePath single list pieces and compares the base path left after the clean-up at both
 * ends.
 */
#include "scan/area_line.h"

#include <gtest/gtest.h>

namespace vuno::scan {
namespace {

// In AB\x01C\n the cut at the line end leaves four bytes, the walk reaches byte 2 and cuts there,
// so C goes as well. In ABC\x01DE\n six bytes remain and the walk stops before byte 3.
TEST(AreaBasePath, TrailingCleanUpAndLeadingSpaces) {
  struct Case {
    const char* name;
    std::string piece;
    std::string base;
  } cases[] = {
      {"path and line end", "/fido/msg/net\n", "/fido/msg/net"},
      {"leading spaces skipped", "   AREA\n", "AREA"},
      {"leading tab kept", "\tAREA\n", "\tAREA"},
      {"tab before line end", "AREA\t\n", "AREA"},
      {"high byte before line end", "AREA\x81\n", "AREA"},
      {"control byte cuts the last printable byte too", "AB\x01" "C\n", "AB"},
      {"control byte three from the end stays", "ABC\x01" "DE\n", "ABC\x01" "DE"},
      {"trailing spaces remain", "AREA  \n", "AREA  "},
      {"short line keeps its line end", "A\n", "A\n"},
      {"blank line keeps its line end", "\n", "\n"},
      {"spaces only", "    \n", "\n"},
      {"no line end", "AREA", "AREA"},
      {"NUL ends the string", std::string("AR\0EA\n", 6), "AR"},
      {"CR before line end", "AREA\r\n", "AREA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AreaBasePath(c.piece), c.base);
  }
}

}  // namespace
}  // namespace vuno::scan
