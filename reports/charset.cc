// iconv stops at the first byte it cannot convert; the converter then puts U+FFFD in
// its place and goes on after it, so one bad byte costs one character, not the rest
// of the name. Control bytes are the same single bytes in every code page offered, so
// they are taken out before iconv sees the text.
#include "reports/charset.h"

#include <cerrno>

#include "common/utf8.h"

namespace vuno::reports {

namespace {

const char* IconvName(Charset charset) {
  switch (charset) {
    case Charset::kCp437: return "CP437";
    case Charset::kCp850: return "CP850";
    case Charset::kCp866: return "CP866";
    case Charset::kLatin1: return "ISO-8859-1";
    case Charset::kUtf8: return "UTF-8";
  }
  return "CP437";
}

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// The length of the well-formed UTF-8 character at `text[i]` (1 to 4), or 0 when the
// bytes there are none: overlong forms, surrogates and code points past U+10FFFF
// are refused, which iconv lets through from UTF-8.
size_t Utf8Length(std::string_view text, size_t i) {
  return DecodeUtf8(reinterpret_cast<const unsigned char*>(text.data()) + i, text.size() - i).length;
}

// Keeps the well-formed characters of `text` from `from` on, except the C1 controls
// (U+0080 to U+009F), and puts U+FFFD for everything else.
void KeepWellFormed(std::string& text, size_t from) {
  std::string kept(text, 0, from);
  for (size_t i = from; i < text.size();) {
    const size_t n = Utf8Length(text, i);
    const bool c1 = n == 2 && static_cast<unsigned char>(text[i]) == 0xC2 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (n == 0 || c1) {
      kept.append(kReplacement);
      i += n == 0 ? 1 : n;
    } else {
      kept.append(text, i, n);
      i += n;
    }
  }
  text.swap(kept);
}

}  // namespace

Utf8Converter::Utf8Converter(Charset charset) : cd_(iconv_open("UTF-8", IconvName(charset))) {}

Utf8Converter::~Utf8Converter() {
  if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
}

std::string Utf8Converter::ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  size_t start = 0;
  for (size_t i = 0; i <= bytes.size(); ++i) {
    if (i < bytes.size() && !IsControl(static_cast<unsigned char>(bytes[i]))) continue;
    ConvertRun(bytes.substr(start, i - start), out);
    if (i < bytes.size()) out.append(kReplacement);
    start = i + 1;
  }
  return out;
}

void Utf8Converter::ConvertRun(std::string_view run, std::string& out) {
  const size_t first = out.size();
  bool plain = true;
  for (const char c : run) plain = plain && static_cast<unsigned char>(c) < 0x80;
  if (plain) {
    out.append(run);
    return;
  }
  if (cd_ == reinterpret_cast<iconv_t>(-1)) {
    // No conversion to be had: only the ASCII letters can be shown for what they are.
    for (const char c : run) {
      if (static_cast<unsigned char>(c) < 0x80) {
        out.push_back(c);
      } else {
        out.append(kReplacement);
      }
    }
    return;
  }
  iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(run.data());
  size_t in_left = run.size();
  char buffer[256];
  while (in_left > 0) {
    char* to = buffer;
    size_t to_left = sizeof buffer;
    const size_t done = iconv(cd_, &in, &in_left, &to, &to_left);
    out.append(buffer, static_cast<size_t>(to - buffer));
    if (done != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL: a byte this code page cannot turn into a character.
    out.append(kReplacement);
    ++in;
    --in_left;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  }
  KeepWellFormed(out, first);
}

}  // namespace vuno::reports
