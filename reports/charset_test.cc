/*
 * Checks the lookup of character set names and the conversion of board bytes to UTF-8. A table of
 * inputs fixes the exact output, above all how many U+FFFD a malformed sequence yields, and a
 * sweep over the single-byte code pages checks the shape of the result for each byte from 0x20 up.
 */
#include "reports/charset.h"

#include <gtest/gtest.h>

#include <string>

namespace vuno::reports {
namespace {

// A std::string, so that the table can join it to literals with +, which a string_view does not
// offer.
const std::string kFffd(kReplacement);

// Letter case is ignored but spelling is not: a missing hyphen, an added blank or a digit too many
// makes the name unknown.
TEST(Charset, NamesInAnyLetterCase) {
  EXPECT_EQ(CharsetNamed("CP437"), Charset::kCp437);
  EXPECT_EQ(CharsetNamed("cp850"), Charset::kCp850);
  EXPECT_EQ(CharsetNamed("Cp866"), Charset::kCp866);
  EXPECT_EQ(CharsetNamed("latin-1"), Charset::kLatin1);
  EXPECT_EQ(CharsetNamed("utf-8"), Charset::kUtf8);
  for (const char* unknown : {"", "CP 437", "LATIN1", "UTF8", "KOI8-R", "CP4370"}) {
    EXPECT_FALSE(CharsetNamed(unknown).has_value()) << unknown;
  }
}

TEST(Charset, ConvertsEveryCodePageToWellFormedUtf8) {
  // Malformed UTF-8 costs one U+FFFD per byte, so the surrogate ED A0 80 gives three. C2 85 is
  // well-formed but a C1 control, and gives one for the whole character. Inputs with a length
  // beside them are built that way so that a NUL inside does not end them.
  const struct {
    const char* name;
    Charset charset;
    std::string bytes;
    std::string utf8;
  } kCases[] = {
      {"plain ASCII", Charset::kCp437, "Anna Smith", "Anna Smith"},
      {"CP437 umlauts and sharp s", Charset::kCp437, "M\x81ller \x84\x94\xE1", "M\xC3\xBCller \xC3\xA4\xC3\xB6\xC3\x9F"},
      {"CP437 box and block", Charset::kCp437, "\xC9\xDB", "\xE2\x95\x94\xE2\x96\x88"},
      {"CP850 differs from CP437 at 0xD5", Charset::kCp850, "\xD5", "\xC4\xB1"},
      {"CP866 Cyrillic", Charset::kCp866, "\x80\xAF", "\xD0\x90\xD0\xBF"},
      {"Latin-1", Charset::kLatin1, "J\xF6rg", "J\xC3\xB6rg"},
      {"Latin-1 C1 controls", Charset::kLatin1, "a\x85z", "a" + kFffd + "z"},
      {"UTF-8 kept", Charset::kUtf8, "J\xC3\xB6rg \xE2\x82\xAC \xF0\x9F\x98\x80", "J\xC3\xB6rg \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"UTF-8 stray byte", Charset::kUtf8, "ok\xFFok", "ok" + kFffd + "ok"},
      {"UTF-8 cut sequence at the end", Charset::kUtf8, "\xE2\x82", kFffd + kFffd},
      {"UTF-8 overlong", Charset::kUtf8, "\xC0\xAF", kFffd + kFffd},
      {"UTF-8 surrogate", Charset::kUtf8, "\xED\xA0\x80", kFffd + kFffd + kFffd},
      {"UTF-8 past U+10FFFF", Charset::kUtf8, "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
      {"UTF-8 C1 control", Charset::kUtf8, "\xC2\x85", kFffd},
      {"control bytes", Charset::kCp437, std::string("a\x01" "b\x7F" "c\x1B\r\n\t", 9), "a" + kFffd + "b" + kFffd + "c" + kFffd + kFffd + kFffd + kFffd},
      {"NUL", Charset::kUtf8, std::string("a\0b", 3), "a" + kFffd + "b"},
      {"empty", Charset::kCp866, "", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Utf8Converter converter(c.charset);
    EXPECT_EQ(converter.ToUtf8(c.bytes), c.utf8);
  }
}

TEST(Charset, EveryByteOfEveryCodePageGivesOneCharacter) {
  for (Charset charset : {Charset::kCp437, Charset::kCp850, Charset::kCp866, Charset::kLatin1}) {
    // One converter serves all bytes of a code page, so a byte that fails must not affect the
    // next.
    Utf8Converter converter(charset);
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
      const std::string utf8 = converter.ToUtf8(std::string(1, static_cast<char>(byte)));
      // An empty result would pass the loop below unnoticed. For 0x84 in CP437 the result is C3
      // A4, and the loop checks the A4.
      ASSERT_FALSE(utf8.empty()) << byte;
      // One character: a lead byte, then only continuation bytes.
      for (size_t i = 1; i < utf8.size(); ++i) EXPECT_EQ(static_cast<unsigned char>(utf8[i]) & 0xC0, 0x80) << byte;
    }
  }
}

}  // namespace
}  // namespace vuno::reports
