// Well-formed UTF-8, read and written one character at a time.
#pragma once

#include <cstddef>
#include <string>

namespace vuno {

struct Utf8Character {
  size_t length = 0;  // 1 to 4 bytes; 0: no well-formed character there
  char32_t code = 0;
};

// The character the `n` bytes at `p` begin with. Overlong forms, surrogates, code
// points past U+10FFFF and sequences cut short are none.
inline Utf8Character DecodeUtf8(const unsigned char* p, size_t n) {
  if (n == 0) return {};
  const unsigned char b = p[0];
  if (b < 0x80) return {1, b};
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
  char32_t code = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
    code = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    code = b & 0x0F;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    code = b & 0x07;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  if (length > n || p[1] < low || p[1] > high) return {};
  for (size_t k = 1; k < length; ++k) {
    if (p[k] < 0x80 || p[k] > 0xBF) return {};
    code = (code << 6) | (p[k] & 0x3F);
  }
  return {length, code};
}

inline void AppendUtf8(char32_t code, std::string& out) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace vuno
