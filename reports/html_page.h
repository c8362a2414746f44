// The building blocks the sections of the HTML page share: the page being built,
// the catalogue's texts in UTF-8, the shapes every section takes (a heading, a table
// with its caption, a "none" line) and the number texts. Only the page's own files
// include this.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "messages/catalogue.h"
#include "reports/charset.h"

namespace vuno::reports::html {

using messages::WebTexts;

void AppendEscapedHtml(std::string& out, std::string_view utf8);

class Page {
 public:
  void Raw(std::string_view text) { html_.append(text); }
  void Text(std::string_view utf8) { AppendEscapedHtml(html_, utf8); }
  void Number(uint64_t n) { html_.append(std::to_string(n)); }
  void SignedNumber(int64_t n) { html_.append(std::to_string(n)); }
  std::string& html() { return html_; }

 private:
  std::string html_;
};

// The catalogue texts are code page 437, like all of vuno's texts.
class Texts {
 public:
  explicit Texts(const messages::WebTexts& texts) : texts_(texts), cp437_(Charset::kCp437) {}
  std::string operator()(std::string_view messages::WebTexts::*field) { return cp437_.ToUtf8(texts_.*field); }

 private:
  const messages::WebTexts& texts_;
  Utf8Converter cp437_;
};

// `part` of `whole` in per cent with one decimal and the language's decimal point.
std::string Share(uint64_t part, uint64_t whole, std::string_view decimal_point);
// As printf's "%.1f" writes it.
std::string Number(double value);
std::string Percent(uint64_t part, uint64_t whole);

// A bar as long as `part` is of `top`; decoration only, the number stands beside it.
void Meter(Page& page, uint64_t part, uint64_t top);

void NoneLine(Page& page, Texts& t, std::string_view WebTexts::*text = &WebTexts::none);
void OpenSection(Page& page, std::string_view id, const std::string& heading);
void OpenTable(Page& page, std::string_view id, const std::string& caption,
               const std::vector<std::pair<std::string, bool>>& heads);
void CloseTable(Page& page);
void Cell(Page& page, std::string_view text, std::string_view cls = "t");
void NumberCell(Page& page, uint64_t n);

}  // namespace vuno::reports::html
