// Hand-written matchers rather than std::regex: the forms are fixed-width, and a byte-exact
// scan cannot be surprised by locale or multi-byte handling in the regex library.
#include "testing/text_match.h"

#include <array>
#include <cstddef>

namespace vuno::testing {

namespace {

// Makes texts with times in them comparable and explains where two texts differ. MaskClock
// replaces dates and clock times by fixed text, using IsAsctime and IsClock to recognise them at a
// given position. DescribeDifference splits both texts with LineAt, finds the first unequal line
// and prints it through Escaped so that invisible bytes can be seen.
constexpr std::array<std::string_view, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

template <size_t N>
bool OneOf(std::string_view s, const std::array<std::string_view, N>& names) {
  for (std::string_view n : names) {
    if (s == n) return true;
  }
  return false;
}

// "hh:mm:ss" at the start of s.
bool IsClock(std::string_view s) {
  return s.size() >= 8 && IsDigit(s[0]) && IsDigit(s[1]) && s[2] == ':' && IsDigit(s[3]) &&
         IsDigit(s[4]) && s[5] == ':' && IsDigit(s[6]) && IsDigit(s[7]);
}

// "Www Mmm dd hh:mm:ss yyyy" at the start of s (24 bytes).
bool IsAsctime(std::string_view s) {
  // This length test must come first: the fixed positions up to s[23] and the substr at 11 rely on
  // it.
  if (s.size() < kMaskedAsctime.size()) return false;
  return OneOf(s.substr(0, 3), kWeekdays) && s[3] == ' ' && OneOf(s.substr(4, 3), kMonths) &&
         s[7] == ' ' && (s[8] == ' ' || IsDigit(s[8])) && IsDigit(s[9]) && s[10] == ' ' &&
         IsClock(s.substr(11)) && s[19] == ' ' && IsDigit(s[20]) && IsDigit(s[21]) &&
         IsDigit(s[22]) && IsDigit(s[23]);
}

// Makes a line printable without ambiguity. A backslash is doubled, so a real CR, shown as \r,
// differs from the two characters "\" and "r".
std::string Escaped(std::string_view line) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : line) {
    // Where char is signed, a byte such as 0x8D is negative and would give a negative table index;
    // as unsigned it becomes \x8D.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c >= 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += ch;
    }
  }
  return out;
}

// Line `n` (from 0) of the text, and whether it exists.
bool LineAt(std::string_view text, size_t n, std::string_view& line) {
  size_t start = 0;
  for (size_t i = 0; i < n; ++i) {
    const size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) return false;
    start = nl + 1;
  }
  if (start >= text.size() && n > 0) return false;
  const size_t nl = text.find('\n', start);
  // The newline stays part of the line, so two texts that differ only in a missing final newline
  // still differ here.
  line = nl == std::string_view::npos ? text.substr(start) : text.substr(start, nl - start + 1);
  return true;
}

}  // namespace

// Works in two passes, and the order matters: masking bare clocks first would break up the full
// dates, which IsAsctime would then no longer recognise.
std::string MaskClock(std::string_view text) {
  std::string pass;
  pass.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (IsAsctime(text.substr(i))) {
      pass += kMaskedAsctime;
      i += kMaskedAsctime.size();
    } else {
      pass += text[i++];
    }
  }
  std::string out;
  out.reserve(pass.size());
  const std::string_view p = pass;
  for (size_t i = 0; i < p.size();) {
    // The clock must follow a space, so one at the very start of the text or straight after a
    // letter is kept. The space is written back with the mask, which is why 9 bytes are skipped.
    if (p[i] == ' ' && IsClock(p.substr(i + 1))) {
      out += " HH:MM:SS";
      i += 9;
    } else {
      out += p[i++];
    }
  }
  return out;
}

std::string DescribeDifference(std::string_view expected, std::string_view actual) {
  if (expected == actual) return "";
  // The loop needs no bound: the texts are known to differ and their lines together make up the
  // whole text, so some line must be unequal or missing on one side.
  for (size_t n = 0;; ++n) {
    std::string_view e, a;
    const bool has_e = LineAt(expected, n, e);
    const bool has_a = LineAt(actual, n, a);
    if (has_e && has_a && e == a) continue;
    std::string out = "first difference in line " + std::to_string(n + 1) + ":\n";
    out += "  expected: " + (has_e ? "\"" + Escaped(e) + "\"" : std::string("(no such line)")) + "\n";
    out += "  actual:   " + (has_a ? "\"" + Escaped(a) + "\"" : std::string("(no such line)")) + "\n";
    return out;
  }
}

}  // namespace vuno::testing
