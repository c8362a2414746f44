// The character sets a board's names and subjects may be written in, as the
// configuration names them.
#pragma once

#include <optional>
#include <string_view>

namespace vuno {

enum class Charset { kCp437, kCp850, kCp866, kLatin1, kUtf8 };

// "CP437", "CP850", "CP866", "LATIN-1" or "UTF-8", in any letter case; none otherwise.
std::optional<Charset> CharsetNamed(std::string_view name);

}  // namespace vuno
