/*
 * Turns a configured name into a character set by comparing it, with ASCII letters upper-cased,
 * against fixed spellings.
 */
#include "common/charset.h"

namespace vuno {

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// `upper` must already be in capitals, because only `text` is folded; a small letter in it would
// never match.
bool EqualsUpper(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (Upper(text[i]) != upper[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<Charset> CharsetNamed(std::string_view name) {
  if (EqualsUpper(name, "CP437")) return Charset::kCp437;
  if (EqualsUpper(name, "CP850")) return Charset::kCp850;
  if (EqualsUpper(name, "CP866")) return Charset::kCp866;
  if (EqualsUpper(name, "LATIN-1")) return Charset::kLatin1;
  if (EqualsUpper(name, "UTF-8")) return Charset::kUtf8;
  return std::nullopt;
}

}  // namespace vuno
