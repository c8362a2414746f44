/*
 * Checks keys in two ways: a table of names with literal expected keys in five character sets, and
 * a sweep over the bytes of the four single-byte sets that counts how many change. The sweep takes
 * its small forms from SmallLetter, as NameCase does, so it tests how they are mapped back onto
 * bytes.
 */
#include "common/name_case.h"

#include <gtest/gtest.h>

#include "common/unicode_letters.h"

namespace vuno {
namespace {

TEST(NameCase, Keys) {
  const struct {
    const char* what;
    Charset charset;
    std::string name;
    std::string key;
  } cases[] = {
      {"ASCII", Charset::kCp437, "John DOE", "john doe"},
      {"blanks at either end", Charset::kCp437, " \tJohn Doe  ", "john doe"},
      {"blanks inside kept", Charset::kCp437, "John  Doe", "john  doe"},
      {"blanks alone kept", Charset::kCp437, "  ", "  "},
      {"empty", Charset::kCp437, "", ""},
      {"CP437 umlaut", Charset::kCp437, "\x8E" "RGER", "\x84" "rger"},
      {"CP437 e acute", Charset::kCp437, "\x90", "\x82"},
      {"CP437 sigma", Charset::kCp437, "\xE4", "\xE5"},
      {"CP437 sharp s kept", Charset::kCp437, "\xE1", "\xE1"},
      {"CP437 box drawing kept", Charset::kCp437, "\xC9\xCD", "\xC9\xCD"},
      {"CP850 A acute", Charset::kCp850, "\xB5", "\xA0"},
      {"CP850 dotless i kept", Charset::kCp850, "\xD5" "I", "\xD5" "i"},
      {"CP866 ANNA", Charset::kCp866, "\x80\x8D\x8D\x80", "\xA0\xAD\xAD\xA0"},
      {"CP866 ER to small er", Charset::kCp866, "\x90", "\xE0"},
      {"CP866 IO", Charset::kCp866, "\xF0", "\xF1"},
      {"CP866 short U", Charset::kCp866, "\xF6", "\xF7"},
      {"CP866 small kept", Charset::kCp866, "\xA0\xE0", "\xA0\xE0"},
      {"LATIN-1 A umlaut", Charset::kLatin1, "\xC4", "\xE4"},
      {"LATIN-1 thorn", Charset::kLatin1, "\xDE", "\xFE"},
      {"LATIN-1 times kept", Charset::kLatin1, "\xD7", "\xD7"},
      {"UTF-8 Cyrillic", Charset::kUtf8, "\xD0\x98\xD0\x92\xD0\x90\xD0\x9D", "\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD"},
      {"UTF-8 A umlaut", Charset::kUtf8, "\xC3\x84rger", "\xC3\xA4rger"},
      {"UTF-8 longer small form", Charset::kUtf8, "\xC8\xBA", "\xE2\xB1\xA5"},
      {"UTF-8 invalid bytes kept", Charset::kUtf8, "\xC3(A\xFF", "\xC3(a\xFF"},
      {"UTF-8 CP437 bytes kept", Charset::kUtf8, "\x8E" "R", "\x8E" "r"},
  };
  // Each row builds its own NameCase, because the table is fixed to one set at construction.
  for (const auto& c : cases) EXPECT_EQ(NameCase(c.charset).Key(c.name), c.key) << c.what;
}

// Each byte's key is a byte whose character is its small form, or the byte itself
// when the set has no such byte.
TEST(NameCase, EveryByteOfTheSingleByteSets) {
  // ASCII and the pairs of each set: Cyrillic with four Ukrainian and Belarusian
  // pairs, the Western letters, and those CP437 and CP850 hold both forms of.
  const struct {
    Charset charset;
    // How many bytes get another byte as their key: the 26 ASCII capitals plus those capitals
    // above 0x7F whose small form is in the set. For CP866 that is 26 + 32 + 4 = 62.
    int merged;
  } sets[] = {{Charset::kCp437, 26 + 10}, {Charset::kCp850, 26 + 30}, {Charset::kCp866, 26 + 32 + 4},
              {Charset::kLatin1, 26 + 30}};
  for (const auto& [charset, expected] : sets) {
    const NameCase name_case(charset);
    int merged = 0;
    // Below 0x80 just A to Z fold, so leaving out the bytes up to the space cannot change the
    // count. An int counter can reach 256 and end the loop, where an unsigned char would wrap to
    // 0.
    for (int byte = 0x21; byte < 256; ++byte) {
      const std::string key = name_case.Key(std::string(1, static_cast<char>(byte)));
      // Stops the test on failure, since key[0] stands for the whole key only when there is one
      // byte.
      ASSERT_EQ(key.size(), 1u);
      const unsigned char k = static_cast<unsigned char>(key[0]);
      const char32_t small = SmallLetter(CodePageCharacter(charset, static_cast<unsigned char>(byte)));
      // A capital that stayed unfolded passes here unnoticed; it shows after the loop, as a count
      // that is too low.
      if (k != byte) {
        EXPECT_EQ(CodePageCharacter(charset, k), small) << byte;
        ++merged;
      }
    }
    EXPECT_EQ(merged, expected);
  }
}

}  // namespace
}  // namespace vuno
