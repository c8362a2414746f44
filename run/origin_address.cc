/*
 * Splits an address into four numbers: the one at its start and those behind the first colon,
 * slash and point. For "2:240/1" they are 2, 240, 1 and 0.
 */
#include "run/posting_step.h"

namespace vuno::run {

namespace {

uint16_t NumberAfter(std::string_view text, size_t start) {
  size_t i = start;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Unsigned arithmetic wraps without undefined behaviour, however many digits follow.
    value = value * 10 + static_cast<uint32_t>(text[i] - '0');
  }
  // Handed on as unsigned 16-bit numbers: what does not fit wraps, as a cast would.
  return static_cast<uint16_t>(negative ? 0u - value : value);
}

uint16_t PartAfter(std::string_view text, char separator) {
  const size_t at = text.find(separator);
  // A part whose separator is absent is 0, the same as one without digits.
  return at == std::string_view::npos ? 0 : NumberAfter(text, at + 1);
}

}  // namespace

posting::Origin ParseOriginAddress(std::string_view address) {
  return {NumberAfter(address, 0), PartAfter(address, ':'), PartAfter(address, '/'),
          PartAfter(address, '.')};
}

}  // namespace vuno::run
