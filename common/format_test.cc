/*
 * Compares formatted texts with the exact bytes expected, among them fields narrower than their
 * value, raw bytes with a NUL inside and a '%' that begins no known conversion.
 */
#include "common/format.h"

#include <gtest/gtest.h>

namespace vuno {
namespace {

TEST(Format, ConversionsOfTheCatalogue) {
  struct Case {
    const char* format;
    std::string expected;
    std::string got;
  } cases[] = {
      {"%02d:%02d:%02d", "09:07:05", Format("%02d:%02d:%02d", {9, 7, 5})},
      {"%04d", "0012", Format("%04d", {12})},
      {"%04d five digits", "12345", Format("%04d", {12345})},
      {"%5d", "    3", Format("%5d", {3})},
      {"%5d negative", "  -32", Format("%5d", {-32})},
      {"%d wide", "4294967296", Format("%d", {int64_t{1} << 32})},
      {"%ld", "-1", Format("%ld", {-1})},
      {"%c", "\a", Format("%c", {7})},
      {"%s raw bytes", std::string("a\x94\0b", 4), Format("%s", {std::string_view("a\x94\0b", 4)})},
      {"%3d", "  5", Format("%3d", {5})},
      {"unknown conversion stays as it stands", "99.9% of", Format("99.9% of", {})},
      {"%%", "%", Format("%%", {})},
  };
  for (const Case& c : cases) {
    // Names the format in a failure, since `got` was already made when the table was built.
    SCOPED_TRACE(c.format);
    EXPECT_EQ(c.got, c.expected);
  }
}

TEST(Format, MostNegativeNumberPrintsWithoutOverflow) {
  // The magnitude, 9223372036854775808, is one more than int64_t can hold, so negating the signed
  // value would overflow.
  EXPECT_EQ(Format("%d", {INT64_MIN}), "-9223372036854775808");
}

}  // namespace
}  // namespace vuno
