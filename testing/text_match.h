// Comparing whole program outputs in end-to-end tests: clock fields are masked by their
// form so a log or bulletin written at any time compares byte for byte with a fixed
// expectation, and a mismatch is described by its first differing line.
#pragma once

#include <string>
#include <string_view>

namespace vuno::testing {

// The token that replaces a whole asctime text; as long as the text it replaces.
inline constexpr std::string_view kMaskedAsctime = "Www Mmm DD HH:MM:SS YYYY";

// Replaces every asctime text ("Sun Feb 26 14:05:08 1995", "Mon Mar  6 09:00:00 2023":
// weekday, month, day padded to two places, time, four-digit year) with kMaskedAsctime,
// then every remaining " dd:dd:dd" (blank, then three two-digit groups) with
// " HH:MM:SS". Everything else is left as it is, byte for byte.
[[nodiscard]] std::string MaskClock(std::string_view text);

// Empty when the texts are equal; otherwise the number of the first line ("\n"-ended)
// that differs and both versions of it, with CR, control and non-ASCII bytes shown as
// escapes, for a test's failure message.
[[nodiscard]] std::string DescribeDifference(std::string_view expected, std::string_view actual);

}  // namespace vuno::testing
