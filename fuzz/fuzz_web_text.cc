// Fuzzes what the reports make of names and subjects written anywhere on the network.
// Input: one byte choosing the character set (its value modulo 5), then the text's
// bytes. In UTF-8 the text must be valid UTF-8 without a control character; escaped
// for the page it must hold no byte that opens or closes markup or an attribute value,
// and every '&' must begin one of the five references the page uses; as a JSON string
// it must decode, by a decoder written here from the JSON grammar, to valid UTF-8, and
// to the text itself where the text is valid UTF-8, else to the text with each maximal
// part of an ill-formed sequence as one U+FFFD, as the Unicode standard advises. The names of USER.LST and the
// bulletin keep their length but no control byte, and the bulletin's '[' come doubled.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "reports/charset.h"
#include "reports/html_page.h"
#include "reports/json_writer.h"
#include "reports/name_text.h"

namespace {

// The code point of the valid UTF-8 sequence at `at` (shortest form, no surrogate, at
// most U+10FFFF) and its length; none where no valid sequence begins there.
struct Decoded {
  uint32_t code_point;
  size_t length;
};

std::optional<Decoded> SequenceAt(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return Decoded{lead, 1};
  size_t length = 0;
  uint32_t code_point = 0;
  uint32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code_point = lead & 0x1Fu, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code_point = lead & 0x0Fu, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code_point = lead & 0x07u, least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() - at < length) return std::nullopt;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    code_point = (code_point << 6) | (byte(at + i) & 0x3Fu);
  }
  if (code_point < least || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return std::nullopt;
  }
  return Decoded{code_point, length};
}

// Where no valid sequence begins at `at`: how many bytes one U+FFFD stands for, the
// longest start of a well-formed sequence there (Unicode's table of well-formed byte
// sequences), at least the one byte.
size_t MaximalSubpart(std::string_view text, size_t at) {
  struct Row {
    unsigned char lead_low, lead_high, second_low, second_high;
    size_t length;
  };
  static constexpr Row kWellFormed[] = {
      {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
      {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
      {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
  };
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  for (const Row& row : kWellFormed) {
    if (byte(at) < row.lead_low || byte(at) > row.lead_high) continue;
    size_t part = 1;
    while (part < row.length && at + part < text.size()) {
      const unsigned char low = part == 1 ? row.second_low : 0x80;
      const unsigned char high = part == 1 ? row.second_high : 0xBF;
      if (byte(at + part) < low || byte(at + part) > high) break;
      ++part;
    }
    return part;
  }
  return 1;
}

bool IsValidUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const std::optional<Decoded> d = SequenceAt(text, at);
    if (!d) return false;
    at += d->length;
  }
  return true;
}

bool IsControl(uint32_t code_point) {
  return code_point < 0x20 || code_point == 0x7F || (code_point >= 0x80 && code_point <= 0x9F);
}

void AppendUtf8(std::string& out, uint32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

std::optional<uint32_t> HexDigits(std::string_view text, size_t at) {
  if (text.size() - at < 4) return std::nullopt;
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) {
    const char c = text[at + i];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return value;
}

// The text of a JSON string (quotes included) as the grammar reads it; none where it
// does not read as one string.
std::optional<std::string> DecodeJsonString(std::string_view json) {
  if (json.size() < 2 || json.front() != '"' || json.back() != '"') return std::nullopt;
  std::string out;
  for (size_t at = 1; at + 1 < json.size();) {
    const auto c = static_cast<unsigned char>(json[at]);
    if (c == '"' || c < 0x20) return std::nullopt;
    if (c != '\\') {
      out += static_cast<char>(c);
      ++at;
      continue;
    }
    if (at + 2 >= json.size()) return std::nullopt;
    const char escaped = json[at + 1];
    at += 2;
    switch (escaped) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        const std::optional<uint32_t> unit = HexDigits(json, at);
        if (!unit || (*unit >= 0xD800 && *unit <= 0xDFFF)) return std::nullopt;  // the writer needs no pairs
        AppendUtf8(out, *unit);
        at += 4;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  constexpr vuno::Charset kSets[] = {vuno::Charset::kCp437, vuno::Charset::kCp850, vuno::Charset::kCp866,
                                     vuno::Charset::kLatin1, vuno::Charset::kUtf8};
  const vuno::Charset charset = kSets[data[0] % 5];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  vuno::reports::Utf8Converter converter(charset);
  const std::string utf8 = converter.ToUtf8(bytes);
  VUNO_FUZZ_CHECK(IsValidUtf8(utf8));
  for (size_t at = 0; at < utf8.size();) {
    const Decoded d = *SequenceAt(utf8, at);
    VUNO_FUZZ_CHECK(!IsControl(d.code_point));
    at += d.length;
  }
  // A text already in UTF-8 without a control character comes through as it is.
  if (charset == vuno::Charset::kUtf8 && IsValidUtf8(bytes)) {
    bool plain = true;
    for (size_t at = 0; at < bytes.size();) {
      const Decoded d = *SequenceAt(bytes, at);
      plain = plain && !IsControl(d.code_point);
      at += d.length;
    }
    if (plain) VUNO_FUZZ_CHECK(utf8 == bytes);
  }

  std::string html;
  vuno::reports::html::AppendEscapedHtml(html, utf8);
  VUNO_FUZZ_CHECK(IsValidUtf8(html));
  for (size_t at = 0; at < html.size(); ++at) {
    VUNO_FUZZ_CHECK(html[at] != '<' && html[at] != '>' && html[at] != '"' && html[at] != '\'');
    if (html[at] != '&') continue;
    const std::string_view rest = std::string_view(html).substr(at);
    VUNO_FUZZ_CHECK(rest.starts_with("&amp;") || rest.starts_with("&lt;") || rest.starts_with("&gt;") ||
                    rest.starts_with("&quot;") || rest.starts_with("&#39;"));
  }

  // The JSON writer takes any bytes: those of no valid sequence become U+FFFD.
  std::string json;
  vuno::reports::AppendJsonString(json, bytes);
  VUNO_FUZZ_CHECK(IsValidUtf8(json));
  const std::optional<std::string> decoded = DecodeJsonString(json);
  VUNO_FUZZ_CHECK(decoded.has_value());
  VUNO_FUZZ_CHECK(IsValidUtf8(*decoded));
  std::string expected;
  for (size_t at = 0; at < bytes.size();) {
    const std::optional<Decoded> d = SequenceAt(bytes, at);
    if (d) {
      expected.append(bytes.substr(at, d->length));
      at += d->length;
    } else {
      expected.append(vuno::reports::kReplacement);
      at += MaximalSubpart(bytes, at);
    }
  }
  VUNO_FUZZ_CHECK(*decoded == expected);

  const std::string list_name = vuno::reports::ListName(bytes);
  VUNO_FUZZ_CHECK(list_name.size() == bytes.size());
  size_t brackets = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    VUNO_FUZZ_CHECK(list_name[i] == (c < 0x20 || c == 0x7F ? '?' : bytes[i]));
    brackets += bytes[i] == '[';
  }
  const std::string mecca_name = vuno::reports::MeccaName(bytes);
  VUNO_FUZZ_CHECK(mecca_name.size() == bytes.size() + brackets);
  for (size_t i = 0, j = 0; i < list_name.size(); ++i, ++j) {
    VUNO_FUZZ_CHECK(mecca_name[j] == list_name[i]);
    if (list_name[i] == '[') VUNO_FUZZ_CHECK(mecca_name[++j] == '[');
  }
  return 0;
}
