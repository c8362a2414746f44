// Board time: seconds counted on the proleptic Gregorian calendar from
// 1970-01-01 00:00:00, with no time zone: the board stores local times and the
// benchmark only needs them to be consistent.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tools/bench/board_shape.h"

namespace vuno::bench {

using BoardSeconds = int64_t;

BoardSeconds ToBoardSeconds(const BoardMoment& moment);
BoardMoment ToBoardMoment(BoardSeconds seconds);

// The stored 4-byte form (DOS date word, DOS time word, little-endian).
std::array<unsigned char, 4> DosStamp(const BoardMoment& moment);

// The same moment as one number that orders like the scan's comparison:
// date word in the high half, time word in the low half.
uint32_t PackedOrder(const BoardMoment& moment);

// "DD Mon YY  HH:MM:SS", the stored-message date text.
std::string DateText(const BoardMoment& moment);

// Years a DOS date can hold.
constexpr int kFirstDosYear = 1980;
constexpr int kLastDosYear = 2107;

}  // namespace vuno::bench
