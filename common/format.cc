/*
 * Fills a text's conversions from a list of arguments in one pass from left to right. AppendFormat
 * copies plain characters, parses flags, width and conversion letter after a '%', and hands
 * numbers to AppendNumber; Pad fills the fields up. A text that does not fit its arguments still
 * yields output and reports no error.
 */
#include "common/format.h"

#include <cstddef>

namespace vuno {

namespace {

// A value wider than its field is never cut: 12345 under %04d stays whole.
void Pad(std::string& out, size_t have, size_t width, char fill) {
  if (have < width) out.append(width - have, fill);
}

void AppendNumber(std::string& out, int64_t v, size_t width, bool zero_pad, bool left) {
  // The largest magnitude has 20 digits; they are stored last digit first and written out
  // backwards.
  char digits[24];
  size_t n = 0;
  // Work on the magnitude as unsigned so the most negative value has no overflow.
  uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  const size_t len = n + (v < 0 ? 1 : 0);
  if (left) {
    if (v < 0) out.push_back('-');
    while (n > 0) out.push_back(digits[--n]);
    Pad(out, len, width, ' ');
    return;
  }
  // Zeros go between the sign and the digits, blanks before the sign: -32 in width 5 is -0032 or
  // two blanks and -32.
  if (zero_pad) {
    if (v < 0) out.push_back('-');
    Pad(out, len, width, '0');
  } else {
    Pad(out, len, width, ' ');
    if (v < 0) out.push_back('-');
  }
  while (n > 0) out.push_back(digits[--n]);
}

}  // namespace

void AppendFormat(std::string& out, std::string_view format, std::initializer_list<FormatArg> args) {
  const FormatArg* next = args.begin();
  size_t i = 0;
  while (i < format.size()) {
    const char c = format[i++];
    if (c != '%' || i >= format.size()) {
      out.push_back(c);
      continue;
    }
    const size_t start = i - 1;
    bool zero_pad = false;
    bool left = false;
    for (; i < format.size() && (format[i] == '0' || format[i] == '-'); ++i) {
      if (format[i] == '0') zero_pad = true;
      if (format[i] == '-') left = true;
    }
    size_t width = 0;
    for (; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++i) {
      width = width * 10 + static_cast<size_t>(format[i] - '0');
    }
    while (i < format.size() && format[i] == 'l') ++i;
    // The text ended inside a conversion: what was begun of it is dropped.
    if (i >= format.size()) break;
    const char conversion = format[i++];
    if (conversion == '%') {
      out.push_back('%');
      continue;
    }
    if (conversion != 'd' && conversion != 'i' && conversion != 'u' && conversion != 'c' &&
        conversion != 's') {
      // An unknown conversion is copied as written, from its '%' on, and uses up no argument.
      out.append(format.substr(start, i - start));
      continue;
    }
    if (next == args.end()) continue;
    const FormatArg& arg = *next++;
    switch (conversion) {
      case 'd':
      case 'i':
      case 'u':
        // A text given to a number conversion prints as 0.
        AppendNumber(out, arg.is_text() ? 0 : arg.number(), width, zero_pad, left);
        break;
      case 'c':
        if (!left) Pad(out, 1, width, ' ');
        out.push_back(static_cast<char>(arg.is_text() ? 0 : arg.number()));
        if (left) Pad(out, 1, width, ' ');
        break;
      case 's': {
        const std::string_view text = arg.is_text() ? arg.text() : std::string_view();
        if (!left) Pad(out, text.size(), width, ' ');
        out.append(text);
        if (left) Pad(out, text.size(), width, ' ');
        break;
      }
    }
  }
}

std::string Format(std::string_view format, std::initializer_list<FormatArg> args) {
  std::string out;
  AppendFormat(out, format, args);
  return out;
}

}  // namespace vuno
