// The letters of Unicode and of the board's single-byte code pages, from tables built
// into the program: which letters a name holds must not depend on the locales or the
// conversion modules a machine happens to have installed.
#pragma once

#include <array>
#include <cstdint>

#include "common/charset.h"

namespace vuno {

// Whether `code` is a character of a Unicode letter category (Lu, Ll, Lt, Lm, Lo).
bool IsLetter(char32_t code);

// The same for the characters below U+10000 (every one of two or three UTF-8 bytes),
// one bit each, so a hot loop tests a bit instead of searching: bit c % 64 of word
// c / 64 is set when c is a letter. Built on first use.
const std::array<uint64_t, 1024>& BmpLetterBits();

// The small form of the letter `code` (its one-character lowercase mapping); every
// other character stands for itself.
char32_t SmallLetter(char32_t code);

// The character the byte `byte` stands for in a single-byte `charset` (CP437, CP850,
// CP866, LATIN-1); bytes below 0x80 are ASCII in each. Under UTF-8, the byte itself
// for bytes below 0x80 and U+FFFD for the others, which are no characters alone.
char32_t CodePageCharacter(Charset charset, unsigned char byte);

}  // namespace vuno
