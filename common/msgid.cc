/*
 * Reads the serial out of a MSGID and picks the one a new message gets. MsgidOfControl returns a
 * view into the caller's buffer, which must outlive it. SerialOfAddress turns such a value into a
 * number when the address matches, and NextSerial takes that number as `newest`.
 */
#include "common/msgid.h"

namespace vuno {

std::optional<std::string_view> MsgidOfControl(std::string_view control) {
  constexpr std::string_view kLine = "\x01MSGID: ";
  const size_t at = control.find(kLine);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view value = control.substr(at + kLine.size());
  // The explicit length 2 keeps the NUL in the set. When neither byte occurs, the view runs to the
  // end.
  return value.substr(0, value.find_first_of(std::string_view("\x01\0", 2)));
}

std::optional<uint32_t> SerialOfAddress(std::string_view msgid, std::string_view address) {
  // The size test comes first so that the index stays in range.
  if (msgid.size() <= address.size() || !msgid.starts_with(address) || msgid[address.size()] != ' ') {
    return std::nullopt;
  }
  std::string_view serial = msgid.substr(address.size() + 1);
  while (!serial.empty() && serial.back() == ' ') serial.remove_suffix(1);
  // Eight digits fill 32 bits exactly, so the shifts lose none.
  if (serial.empty() || serial.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (const char c : serial) {
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    value = value << 4 | digit;
  }
  return value;
}

uint32_t NextSerial(uint32_t posting_time, std::optional<uint32_t> newest) {
  // After the last serial the count starts again at the time: eight digits hold no more.
  if (!newest || *newest == UINT32_MAX || *newest < posting_time) return posting_time;
  return *newest + 1;
}

}  // namespace vuno
