// Clock masking by form, and the first-difference description of two texts.
#include "testing/text_match.h"

#include <gtest/gtest.h>

namespace vuno::testing {
namespace {

// Each near miss breaks the form in one place: "x12:34:56" lacks the blank, " 1:02:03" has a
// one-digit group, and " 12:34:5" ends a digit early. With an unknown weekday only the time is
// masked, so the date and year stay.
TEST(MaskClock, MasksTimePrefixesAndAsctimeTexts) {
  const struct {
    const char* name;
    const char* text;
    const char* masked;
  } cases[] = {
      {"log line", " 14:05:08 Scanning area\n", " HH:MM:SS Scanning area\n"},
      {"asctime", " Starting log activities on Sun Feb 26 14:05:08 1995\n",
       " Starting log activities on Www Mmm DD HH:MM:SS YYYY\n"},
      {"padded day", "on Mon Mar  6 09:00:00 2023\n", "on Www Mmm DD HH:MM:SS YYYY\n"},
      {"several", " 00:00:00 a\r\n 23:59:59 b 01:02:03\n", " HH:MM:SS a\r\n HH:MM:SS b HH:MM:SS\n"},
      {"no blank before", "x12:34:56", "x12:34:56"},
      {"short group", " 1:02:03", " 1:02:03"},
      {"not a weekday", "Xyz Feb 26 14:05:08 1995", "Xyz Feb 26 HH:MM:SS 1995"},
      {"at the very end", " 12:34:5", " 12:34:5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MaskClock(c.text), c.masked);
  }
}

TEST(MaskClock, KeepsOtherBytes) {
  // The length is given because the first byte is NUL, where a plain C string would end: 4 bytes,
  // 9 for the blank and time, and 1 for 0xFF make 14. The mask is as long as the time, so the
  // expected text has 14 too.
  const std::string binary("\x00\x94\r\n 10:00:00\xFF", 14);
  EXPECT_EQ(MaskClock(binary), std::string("\x00\x94\r\n HH:MM:SS\xFF", 14));
}

TEST(DescribeDifference, NamesTheFirstDifferingLine) {
  EXPECT_EQ(DescribeDifference("a\nb\n", "a\nb\n"), "");
  EXPECT_EQ(DescribeDifference("a\nb\r\n", "a\nc\x94\n"),
            "first difference in line 2:\n  expected: \"b\\r\\n\"\n  actual:   \"c\\x94\\n\"\n");
  // The expected text has run out when the actual one still has a second line.
  EXPECT_NE(DescribeDifference("a\n", "a\nmore\n").find("expected: (no such line)"), std::string::npos);
  EXPECT_NE(DescribeDifference("a", "a\n").find("line 1"), std::string::npos);
}

}  // namespace
}  // namespace vuno::testing
