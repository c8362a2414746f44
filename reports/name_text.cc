// The two escapes of writer names: control bytes for every output, brackets for MECCA.
// 0x7F counts as a control byte; bytes from 0x80 up are code page 437 letters and stay.
#include "reports/name_text.h"

namespace vuno::reports {

namespace {

char Shown(char c) {
  const unsigned char byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F ? '?' : c;
}

}  // namespace

std::string ListName(std::string_view name) {
  std::string text;
  text.reserve(name.size());
  for (const char c : name) text.push_back(Shown(c));
  return text;
}

std::string MeccaName(std::string_view name) {
  std::string text;
  text.reserve(name.size() + 4);
  for (const char c : name) {
    const char shown = Shown(c);
    if (shown == '[') text.push_back('[');
    text.push_back(shown);
  }
  return text;
}

}  // namespace vuno::reports
