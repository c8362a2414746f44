/*
 * Builds a table of small forms per byte once, in the constructor, then folds names with it. A
 * single-byte set needs one lookup per byte; under UTF-8 the table serves the ASCII bytes, and
 * other characters are decoded, folded and encoded again. Key and KeyInto share one path.
 */
#include "common/name_case.h"

#include "common/unicode_letters.h"
#include "common/utf8.h"

namespace vuno {

NameCase::NameCase(Charset charset) : utf8_(charset == Charset::kUtf8) {
  for (size_t byte = 0; byte < small_.size(); ++byte) {
    small_[byte] = static_cast<unsigned char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
  }
  if (utf8_) return;
  for (size_t byte = 0x80; byte < small_.size(); ++byte) {
    const char32_t character = CodePageCharacter(charset, static_cast<unsigned char>(byte));
    const char32_t small = SmallLetter(character);
    if (small == character) continue;
    // A capital whose small form has no byte in the set keeps its own value. In CP437, 0x8E finds
    // 0x84.
    for (size_t other = 0x80; other < small_.size(); ++other) {
      if (CodePageCharacter(charset, static_cast<unsigned char>(other)) == small) {
        small_[byte] = static_cast<unsigned char>(other);
        break;
      }
    }
  }
}

std::string NameCase::Key(std::string_view name) const {
  std::string key;
  KeyInto(name, key);
  return key;
}

// `name` must not point into `key`, which is resized or cleared before the bytes are read.
void NameCase::KeyInto(std::string_view name, std::string& key) const {
  // A name of blanks alone keeps them: as the empty key it would begin every other.
  const size_t first = name.find_first_not_of(" \t");
  if (first != std::string_view::npos) name = name.substr(first, name.find_last_not_of(" \t") - first + 1);
  const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
  if (!utf8_) {
    // One byte for one: the key is written in place, without a check per byte.
    key.resize(name.size());
    for (size_t i = 0; i < name.size(); ++i) key[i] = static_cast<char>(small_[bytes[i]]);
    return;
  }
  key.clear();
  for (size_t i = 0; i < name.size();) {
    const unsigned char byte = bytes[i];
    if (byte < 0x80) {
      key.push_back(static_cast<char>(small_[byte]));
      ++i;
      continue;
    }
    // Length 0 marks undecodable input: one byte is copied and the next is tried afresh, so C3 28
    // 41 becomes C3 28 61.
    const Utf8Character character = DecodeUtf8(bytes + i, name.size() - i);
    if (character.length == 0) {
      key.push_back(static_cast<char>(byte));
      ++i;
      continue;
    }
    AppendUtf8(SmallLetter(character.code), key);
    i += character.length;
  }
}

}  // namespace vuno
