#include "common/unicode_letters.h"

#include <iconv.h>

#include <gtest/gtest.h>

#include <string>

#include "common/utf8.h"

namespace vuno {
namespace {

// The built-in code pages agree with the C library's conversion, byte for byte, where
// the machine has its modules.
TEST(UnicodeLetters, CodePagesAgreeWithIconv) {
  const struct {
    Charset charset;
    const char* iconv_name;
  } sets[] = {{Charset::kCp437, "CP437"}, {Charset::kCp850, "CP850"}, {Charset::kCp866, "CP866"},
              {Charset::kLatin1, "ISO-8859-1"}};
  for (const auto& set : sets) {
    SCOPED_TRACE(set.iconv_name);
    const iconv_t cd = iconv_open("UTF-8", set.iconv_name);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
      ADD_FAILURE() << "no conversion from " << set.iconv_name;
      continue;
    }
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
      if (byte == 0x7F) continue;
      char in[1] = {static_cast<char>(byte)};
      char out[8];
      char* in_at = in;
      char* out_at = out;
      size_t in_left = 1;
      size_t out_left = sizeof out;
      ASSERT_NE(iconv(cd, &in_at, &in_left, &out_at, &out_left), static_cast<size_t>(-1)) << byte;
      const Utf8Character c = DecodeUtf8(reinterpret_cast<const unsigned char*>(out), sizeof out - out_left);
      EXPECT_EQ(c.length, sizeof out - out_left) << byte;
      EXPECT_EQ(c.code, CodePageCharacter(set.charset, static_cast<unsigned char>(byte))) << byte;
    }
    iconv_close(cd);
  }
}

TEST(UnicodeLetters, LettersAreTheLetterCategories) {
  const struct {
    char32_t code;
    bool letter;
  } cases[] = {
      {U'A', true},       {U'z', true},        {U'\u00E9', true},  // e acute
      {U'\u0416', true},  {U'\u0451', true},   // Cyrillic ZHE, small IO
      {U'\u01C5', true},  {U'\u02B0', true},   // a title-case letter, a modifier letter
      {U'\u4E2D', true},  {U'\U00010400', true}, {U'\u00AA', true},  // CJK, Deseret, feminine ordinal
      {U'1', false},      {U' ', false},       {U'_', false},
      {U'\u2554', false}, {U'\u2591', false},  // box drawing, shade
      {U'\u00D7', false}, {U'\u00B0', false},  {U'\u2116', false},  // times, degree, numero
      {U'\u0301', false}, {U'\u20AC', false},  {U'\uFFFD', false},  // combining acute, euro
      {U'\u2160', false}, {U'\U0010FFFF', false}, {U'\0', false},  // Roman numeral one
  };
  for (const auto& c : cases) EXPECT_EQ(IsLetter(c.code), c.letter) << static_cast<uint32_t>(c.code);
}

TEST(UnicodeLetters, BitsBelowU10000AgreeWithTheSearch) {
  const std::array<uint64_t, 1024>& bits = BmpLetterBits();
  int letters = 0;
  for (char32_t c = 0; c < 0x10000; ++c) {
    const bool bit = (bits[c / 64] >> (c % 64) & 1) != 0;
    ASSERT_EQ(bit, IsLetter(c)) << static_cast<uint32_t>(c);
    letters += bit;
  }
  EXPECT_GT(letters, 48000);  // the CJK ideographs alone are over 20,000
}

TEST(UnicodeLetters, SmallForms) {
  const struct {
    char32_t capital;
    char32_t small;
  } cases[] = {
      {U'A', U'a'},           {U'a', U'a'},           {U'\u00C4', U'\u00E4'},  // A umlaut
      {U'\u0178', U'\u00FF'}, {U'\u0100', U'\u0101'}, {U'\u0101', U'\u0101'},  // Y umlaut; pairs
      {U'\u0416', U'\u0436'}, {U'\u0401', U'\u0451'}, {U'\u040E', U'\u045E'},  // ZHE, IO, short U
      {U'\u03A3', U'\u03C3'}, {U'\u01C5', U'\u01C6'}, {U'\u023A', U'\u2C65'},  // sigma, dz, a stroke
      {U'\u13A0', U'\uAB70'}, {U'\U00010400', U'\U00010428'},  // Cherokee, Deseret
      {U'\u0130', U'\u0130'}, {U'\u00DF', U'\u00DF'},  // none in one character: kept
      {U'\u24B6', U'\u24B6'}, {U'\u2160', U'\u2160'},  // circled A, Roman numeral: no letters
      {U'1', U'1'},
  };
  for (const auto& c : cases) EXPECT_EQ(SmallLetter(c.capital), c.small) << static_cast<uint32_t>(c.capital);
  // A small form is its own small form and a letter, so a key never changes again.
  for (char32_t c = 0; c < 0x110000; ++c) {
    const char32_t small = SmallLetter(c);
    if (small == c) continue;
    ASSERT_TRUE(IsLetter(c) && IsLetter(small)) << static_cast<uint32_t>(c);
    ASSERT_EQ(SmallLetter(small), small) << static_cast<uint32_t>(c);
  }
}

TEST(Utf8, DecodesWellFormedCharactersOnly) {
  const struct {
    std::string bytes;
    size_t length;
    char32_t code;
  } cases[] = {
      {"A", 1, U'A'},
      {"\xD0\x96x", 2, U'\u0416'},
      {"\xE4\xB8\xAD", 3, U'\u4E2D'},
      {"\xF0\x90\x90\x80", 4, U'\U00010400'},
      {"\xF4\x8F\xBF\xBF", 4, U'\U0010FFFF'},
      {"\xD0", 0, 0},              // cut short
      {std::string("\xD0\0", 2), 0, 0},
      {"\x80", 0, 0},              // a continuation byte alone
      {"\xC0\x80", 0, 0},          // overlong
      {"\xC1\xBF", 0, 0},
      {"\xE0\x9F\xBF", 0, 0},
      {"\xED\xA0\x80", 0, 0},      // surrogate
      {"\xF4\x90\x80\x80", 0, 0},  // past U+10FFFF
      {"\xF5\x80\x80\x80", 0, 0},
      {"\xFF", 0, 0},
  };
  for (const auto& c : cases) {
    const Utf8Character got = DecodeUtf8(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(got.length, c.length) << c.bytes;
    if (c.length != 0) {
      EXPECT_EQ(got.code, c.code) << c.bytes;
      std::string encoded;
      AppendUtf8(got.code, encoded);
      EXPECT_EQ(encoded, c.bytes.substr(0, c.length));
    }
  }
}

}  // namespace
}  // namespace vuno
