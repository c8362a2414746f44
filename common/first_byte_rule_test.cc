/*
 * Checks which first bytes let a name count as its own, without a character set and under each of
 * the five. One test walks a table of named examples, among them broken and cut-short UTF-8. The
 * other tries all 256 first bytes without a set and under the single-byte ones, and compares the
 * number of letters found with a fixed total.
 */
#include "common/first_byte_rule.h"

#include <gtest/gtest.h>

#include <string>

#include "common/unicode_letters.h"

namespace vuno {
namespace {

// Passes the length along with the bytes, so names that hold a NUL or are empty reach the rule
// whole.
bool Counts(const FirstByteRule& rule, const std::string& name) {
  return rule.CountsUnderOwnName(reinterpret_cast<const unsigned char*>(name.data()), name.size());
}

TEST(FirstByteRule, FirstBytesPerCharset) {
  const std::optional<Charset> none;
  const struct {
    const char* what;
    std::optional<Charset> charset;
    // A std::string, so that a case can hold a NUL by giving its length. Some literals are in two
    // pieces because a hex escape takes in every hex digit after it: \x01 followed directly by A
    // would be one character.
    std::string name;
    bool own;
  } cases[] = {
      {"no set: ASCII", none, "Anna", true},
      {"no set: blank", none, " x", true},
      {"no set: tilde", none, "~", true},
      {"no set: empty", none, "", false},
      {"no set: NUL", none, std::string("\0A", 2), false},
      {"no set: control", none, "\x01" "A", false},
      {"no set: DEL", none, "\x7F" "A", false},
      {"no set: umlaut", none, "\x8E" "rger", false},
      {"no set: Cyrillic", none, "\x88\xA2\xA0\xAD", false},
      {"CP437: A umlaut", Charset::kCp437, "\x8E" "rger", true},
      {"CP437: e acute", Charset::kCp437, "\x82", true},
      {"CP437: sharp s", Charset::kCp437, "\xE1", true},
      {"CP437: alpha", Charset::kCp437, "\xE0", true},
      {"CP437: f hook", Charset::kCp437, "\x9F", true},
      {"CP437: double corner", Charset::kCp437, "\xC9", false},
      {"CP437: light shade", Charset::kCp437, "\xB0", false},
      {"CP437: full block", Charset::kCp437, "\xDB", false},
      {"CP437: cent", Charset::kCp437, "\x9B", false},
      {"CP437: infinity", Charset::kCp437, "\xEC", false},
      {"CP437: no-break space", Charset::kCp437, "\xFF", false},
      {"CP437: control stays", Charset::kCp437, "\x1F", false},
      {"CP437: DEL stays", Charset::kCp437, "\x7F", false},
      {"CP850: A acute", Charset::kCp850, "\xB5", true},
      {"CP850: dotless i", Charset::kCp850, "\xD5", true},
      {"CP850: double corner", Charset::kCp850, "\xC9", false},
      {"CP850: guillemet", Charset::kCp850, "\xAE", false},
      {"CP866: capital A", Charset::kCp866, "\x80", true},
      {"CP866: capital YA", Charset::kCp866, "\x9F", true},
      {"CP866: small a", Charset::kCp866, "\xA0", true},
      {"CP866: small pe", Charset::kCp866, "\xAF", true},
      {"CP866: small er", Charset::kCp866, "\xE0", true},
      {"CP866: small ya", Charset::kCp866, "\xEF", true},
      {"CP866: capital IO", Charset::kCp866, "\xF0", true},
      {"CP866: small yi", Charset::kCp866, "\xF7", true},
      {"CP866: light shade", Charset::kCp866, "\xB0", false},
      {"CP866: double corner", Charset::kCp866, "\xC9", false},
      {"CP866: upper half block", Charset::kCp866, "\xDF", false},
      {"CP866: degree", Charset::kCp866, "\xF8", false},
      {"CP866: numero", Charset::kCp866, "\xFC", false},
      {"CP866: no-break space", Charset::kCp866, "\xFF", false},
      {"LATIN-1: A umlaut", Charset::kLatin1, "\xC4", true},
      {"LATIN-1: y umlaut", Charset::kLatin1, "\xFF", true},
      {"LATIN-1: ordinal", Charset::kLatin1, "\xAA", true},
      {"LATIN-1: times", Charset::kLatin1, "\xD7", false},
      {"LATIN-1: C1 control", Charset::kLatin1, "\x85", false},
      {"LATIN-1: no-break space", Charset::kLatin1, "\xA0", false},
      {"UTF-8: ASCII", Charset::kUtf8, "Anna", true},
      {"UTF-8: Cyrillic", Charset::kUtf8, "\xD0\x98\xD0\xB2", true},
      {"UTF-8: A umlaut", Charset::kUtf8, "\xC3\x84rger", true},
      {"UTF-8: CJK", Charset::kUtf8, "\xE4\xB8\xAD", true},
      {"UTF-8: four bytes", Charset::kUtf8, "\xF0\x90\x90\x80", true},
      {"UTF-8: box drawing", Charset::kUtf8, "\xE2\x95\x94", false},
      {"UTF-8: euro", Charset::kUtf8, "\xE2\x82\xAC" "1", false},
      {"UTF-8: combining mark", Charset::kUtf8, "\xCC\x81" "a", false},
      {"UTF-8: no-break space", Charset::kUtf8, "\xC2\xA0", false},
      {"UTF-8: cut short", Charset::kUtf8, "\xD0", false},
      {"UTF-8: cut by NUL", Charset::kUtf8, std::string("\xD0\0\x98", 3), false},
      {"UTF-8: continuation first", Charset::kUtf8, "\x98\xD0\x98", false},
      {"UTF-8: overlong", Charset::kUtf8, "\xC1\x81", false},
      {"UTF-8: surrogate", Charset::kUtf8, "\xED\xA0\x80", false},
      {"UTF-8: past the last", Charset::kUtf8, "\xF4\x90\x80\x80", false},
      {"UTF-8: invalid lead", Charset::kUtf8, "\xFF" "A", false},
      {"UTF-8: CP437 umlaut", Charset::kUtf8, "\x8E" "rger", false},
  };
  // The set is fixed at construction, so each case builds its own rule; `what` names the case in a
  // failure, and EXPECT lets the rest run.
  for (const auto& c : cases) EXPECT_EQ(Counts(FirstByteRule(c.charset), c.name), c.own) << c.what;
}

// Across every byte: below 0x80 the old rule; above it the letters of the set.
TEST(FirstByteRule, EveryFirstByteOfTheSingleByteSets) {
  // UTF-8 is left out: there a byte above 0x7F never decides alone, and followed by the 'x' below
  // it would be no whole sequence.
  const struct {
    std::optional<Charset> charset;
    // The totals can be counted from the code pages: CP866 has letters at 0x80 to 0xAF (48) and
    // 0xE0 to 0xF7 (24), 72 in all; LATIN-1 has 62 from 0xC0 up, without the times and division
    // signs, and three below, 0xAA, 0xB5 and 0xBA.
    int letters;  // above 0x7F
  } sets[] = {{std::nullopt, 0}, {Charset::kCp437, 51}, {Charset::kCp850, 67}, {Charset::kCp866, 72},
              {Charset::kLatin1, 65}};
  for (const auto& set : sets) {
    const FirstByteRule rule(set.charset);
    int letters = 0;
    for (int byte = 0; byte < 256; ++byte) {
      const unsigned char name[2] = {static_cast<unsigned char>(byte), 'x'};
      const bool own = rule.CountsUnderOwnName(name, 2);
      if (byte < 0x80) {
        EXPECT_EQ(own, byte >= 0x20 && byte <= 0x7E) << byte;
      } else {
        // Without a set there is no code page to ask; the expected total of 0 then says that no
        // byte up here counts.
        if (set.charset) {
          EXPECT_EQ(own, IsLetter(CodePageCharacter(*set.charset, name[0]))) << byte;
        }
        letters += own;
      }
    }
    // The check per byte asks the same IsLetter and CodePageCharacter as the rule does, so a wrong
    // entry in them could pass it; the fixed total catches one that changes the count.
    EXPECT_EQ(letters, set.letters);
  }
}

}  // namespace
}  // namespace vuno
