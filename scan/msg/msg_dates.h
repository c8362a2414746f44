// The dates of a *.MSG message file, and the arrival stamp the scan takes from them.
// Nothing in a file tells which layout its eight date bytes at 176 follow: two packed
// stamps (date word, then time word; one old writer puts the time word first) or the
// zone and point numbers of the original layout. Only a stamp that names a real
// moment since 1985 is believed; small zone and point numbers never do.
#pragma once

#include <optional>
#include <string_view>

#include "common/local_time.h"
#include "common/packed_stamp.h"

namespace vuno::scan {

// The stamp of the four stored bytes at `stored`: date word first, or time word first
// when only that order is plausible; empty when neither is.
[[nodiscard]] std::optional<PackedStamp> PlausibleStamp(const unsigned char* stored);

// The stamp of the ASCII date field (cut at its first NUL): "DD Mon YY  HH:MM:SS" or
// "Www DD Mon YY HH:MM"; years 80-99 are 19xx, 00-79 20xx. Empty when it is neither.
[[nodiscard]] std::optional<PackedStamp> AsciiDateStamp(std::string_view field);

// The stamp of local wall-clock fields, seconds halved; empty outside the years a
// stamp holds (1980-2107).
[[nodiscard]] std::optional<PackedStamp> StampOfLocalTime(const LocalTime& t);

}  // namespace vuno::scan
