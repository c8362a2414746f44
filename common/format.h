// printf-style formatting of the catalogue's texts. Integer conversions take
// 64-bit values and print them in full, so counters never wrap in the output;
// %s takes bytes as they are. Supported: %d %ld %u %c %s %% with the '0' and '-'
// flags and a width.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vuno {

class FormatArg {
 public:
  FormatArg(long long v) : is_text_(false), number_(static_cast<int64_t>(v)) {}
  FormatArg(int v) : FormatArg(static_cast<long long>(v)) {}
  FormatArg(char v) : FormatArg(static_cast<long long>(static_cast<unsigned char>(v))) {}
  FormatArg(unsigned v) : FormatArg(static_cast<long long>(v)) {}
  FormatArg(long v) : FormatArg(static_cast<long long>(v)) {}
  FormatArg(unsigned long v) : FormatArg(static_cast<long long>(v)) {}
  FormatArg(unsigned long long v) : FormatArg(static_cast<long long>(v)) {}
  FormatArg(std::string_view v) : is_text_(true), text_(v) {}
  FormatArg(const std::string& v) : FormatArg(std::string_view(v)) {}
  FormatArg(const char* v) : FormatArg(std::string_view(v)) {}

  bool is_text() const { return is_text_; }
  int64_t number() const { return number_; }
  std::string_view text() const { return text_; }

 private:
  bool is_text_;
  int64_t number_ = 0;
  std::string_view text_;
};

// Appends `format` with its conversions filled from `args` (in order) to `out`.
// A conversion without an argument prints nothing.
void AppendFormat(std::string& out, std::string_view format, std::initializer_list<FormatArg> args);

std::string Format(std::string_view format, std::initializer_list<FormatArg> args);

}  // namespace vuno
