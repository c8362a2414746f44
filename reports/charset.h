// The code page of the names and subjects on a board, and their conversion to UTF-8
// for the web reports, through the C library's iconv. USER.LST, MSG.LST, the bulletin
// and the posted message keep the board's own bytes.
#pragma once

#include <iconv.h>

#include <string>
#include <string_view>

#include "common/charset.h"

namespace vuno::reports {

using ::vuno::Charset;
using ::vuno::CharsetNamed;

class Utf8Converter {
 public:
  explicit Utf8Converter(Charset charset);
  ~Utf8Converter();
  Utf8Converter(const Utf8Converter&) = delete;
  Utf8Converter& operator=(const Utf8Converter&) = delete;

  // The text of `bytes` in UTF-8. Control characters (bytes below 0x20, 0x7F and the
  // C1 controls U+0080 to U+009F) and every sequence the code page does not define
  // become U+FFFD, so the result is always valid UTF-8 and holds no control character.
  std::string ToUtf8(std::string_view bytes);

 private:
  void ConvertRun(std::string_view run, std::string& out);

  iconv_t cd_;
};

inline constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

}  // namespace vuno::reports
