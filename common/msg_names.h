// The names of the messages of a *.MSG area: one or more decimal digits, then ".msg" in
// any letter case, for the numbers 1 to 65535. Leading zeros name the same number, so
// "7.msg", "7.MSG" and "007.msg" are one message under three names.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vuno {

inline constexpr uint32_t kHighestMessageNumber = 65535;

// The number `name` gives a message; empty when it names none.
[[nodiscard]] inline std::optional<uint32_t> MessageNumberOfName(std::string_view name) {
  constexpr std::string_view kSuffix = ".msg";
  if (name.size() <= kSuffix.size()) return std::nullopt;
  const std::string_view suffix = name.substr(name.size() - kSuffix.size());
  for (size_t i = 0; i < kSuffix.size(); ++i) {
    const char c = suffix[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c) != kSuffix[i]) return std::nullopt;
  }
  uint32_t number = 0;
  for (const char c : name.substr(0, name.size() - kSuffix.size())) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<uint32_t>(c - '0');
    if (number > kHighestMessageNumber) return std::nullopt;
  }
  if (number == 0) return std::nullopt;
  return number;
}

}  // namespace vuno
