/*
 * Builds the table of first-byte kinds from the character set's letters and decodes the names
 * whose first byte the table leaves open.
 */
#include "common/first_byte_rule.h"

#include "common/unicode_letters.h"
#include "common/utf8.h"

namespace vuno {

FirstByteRule::FirstByteRule(std::optional<Charset> charset) {
  if (charset == Charset::kUtf8) bmp_letters_ = &BmpLetterBits();
  for (size_t byte = 0; byte < kinds_.size(); ++byte) {
    uint8_t kind = byte >= 0x20 && byte <= 0x7E ? kOwn : kNoName;
    if (byte >= 0x80 && charset) {
      if (*charset == Charset::kUtf8) {
        // 0xC0 and 0xC1 would begin only overlong forms, and a lead above 0xF4 only codes past
        // U+10FFFF.
        kind = byte >= 0xC2 && byte <= 0xF4 ? kSequence : kNoName;  // the bytes that can lead one
      } else {
        kind = IsLetter(CodePageCharacter(*charset, static_cast<unsigned char>(byte))) ? kOwn : kNoName;
      }
    }
    kinds_[byte] = kind;
  }
}

bool FirstByteRule::BeginsWithLetter(const unsigned char* name, size_t length) const {
  const Utf8Character first = DecodeUtf8(name, length);
  if (first.length == 0) return false;
  if (first.code >= 0x10000) return IsLetter(first.code);
  // One bit per code: U+0418 is 1048, so bit 24 of word 16.
  return ((*bmp_letters_)[first.code / 64] >> (first.code % 64) & 1) != 0;
}

}  // namespace vuno
