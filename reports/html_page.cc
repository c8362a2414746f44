/*
 * Turns texts and numbers into pieces of HTML that are appended to a Page, which is one growing
 * string. Text is escaped on its way in by AppendEscapedHtml, while tags, ids and class names go
 * in raw and so have to be fixed strings of the program. OpenSection and OpenTable leave elements
 * open: rows follow OpenTable, then CloseTable, and the caller writes the closing section tag
 * itself.
 */
#include "reports/html_page.h"

#include <charconv>

namespace vuno::reports::html {

// Copies runs of plain bytes in one go and breaks them only for a reference. For "a & b" the loop
// stops at index 2, appends "a " and the reference, and sets plain to 3; the rest, " b", follows
// after the loop. Bytes of multi-byte UTF-8 characters are all 0x80 or above, so none matches a
// case. Text that is already escaped gets escaped again, so call it once per text.
void AppendEscapedHtml(std::string& out, std::string_view utf8) {
  size_t plain = 0;  // the start of the bytes not yet appended, which need no reference
  for (size_t i = 0; i < utf8.size(); ++i) {
    std::string_view reference;
    switch (utf8[i]) {
      case '&': reference = "&amp;"; break;
      case '<': reference = "&lt;"; break;
      case '>': reference = "&gt;"; break;
      case '"': reference = "&quot;"; break;
      case '\'': reference = "&#39;"; break;
      default: continue;
    }
    out.append(utf8.substr(plain, i - plain)).append(reference);
    plain = i + 1;
  }
  out.append(utf8.substr(plain));
}

std::string Share(uint64_t part, uint64_t whole, std::string_view decimal_point) {
  // Counts in tenths of a per cent with integers, and adding half of `whole` rounds to the
  // nearest: 2 of 3 gives (2000 + 1) / 3 = 667, written "66.7%". A `whole` of 0 gives "0.0%"
  // instead of a division by zero.
  const uint64_t tenths = whole == 0 ? 0 : (part * 1000 + whole / 2) / whole;
  std::string text = std::to_string(tenths / 10);
  text.append(decimal_point);
  text.append(std::to_string(tenths % 10));
  text.push_back('%');
  return text;
}

// std::to_chars promises printf's text, without the cost of a format string: a chart
// of five years of days has tens of thousands.
std::string Number(double value) {
  char text[512];  // room for the largest double in full
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
  // If the conversion fails the range is empty, and so is the returned string.
  return std::string(text, end.ec == std::errc() ? end.ptr : text);
}

// Unlike Share it writes a point in every language, because Meter puts the result into a CSS
// width, where a comma would make the value invalid.
std::string Percent(uint64_t part, uint64_t whole) {
  return Number(whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole)) + "%";
}

void Meter(Page& page, uint64_t part, uint64_t top) {
  page.Raw("<span class=\"meter\" aria-hidden=\"true\"><span class=\"bar\" style=\"width:");
  page.Raw(Percent(part, top));
  page.Raw("\"></span></span>");
}

void NoneLine(Page& page, Texts& t, std::string_view WebTexts::*text) {
  page.Raw("<p class=\"none\">");
  page.Text(t(text));
  page.Raw("</p>");
}

// The heading's id is the section's id plus "-h", and aria-labelledby refers to it, so the id must
// be unique in the page.
void OpenSection(Page& page, std::string_view id, const std::string& heading) {
  page.Raw("<section id=\"");
  page.Raw(id);
  page.Raw("\" aria-labelledby=\"");
  page.Raw(id);
  page.Raw("-h\"><h2 id=\"");
  page.Raw(id);
  page.Raw("-h\">");
  page.Text(heading);
  page.Raw("</h2>\n");
}

// The flag beside each head marks a numeric column and right-aligns its head only; the rows must
// give their own cells the class "n" and keep the order of the heads.
void OpenTable(Page& page, std::string_view id, const std::string& caption,
               const std::vector<std::pair<std::string, bool>>& heads) {
  page.Raw("<div class=\"scroll\"><table id=\"");
  page.Raw(id);
  page.Raw("\"><caption>");
  page.Text(caption);
  page.Raw("</caption><thead><tr>");
  for (const auto& [head, numeric] : heads) {
    page.Raw(numeric ? "<th scope=\"col\" class=\"n\">" : "<th scope=\"col\">");
    page.Text(head);
    page.Raw("</th>");
  }
  page.Raw("</tr></thead><tbody>\n");
}

void CloseTable(Page& page) { page.Raw("</tbody></table></div>\n"); }

void Cell(Page& page, std::string_view text, std::string_view cls) {
  page.Raw("<td class=\"");
  page.Raw(cls);
  page.Raw("\">");
  page.Text(text);
  page.Raw("</td>");
}

void NumberCell(Page& page, uint64_t n) {
  page.Raw("<td class=\"n\">");
  page.Number(n);
  page.Raw("</td>");
}

}  // namespace vuno::reports::html
