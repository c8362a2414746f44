// The HTML page of the web reports: one self-contained HTML5 file (inline CSS and
// inline SVG charts, no script, nothing fetched) with every figure of WebReportData,
// each chart followed by a table of its numbers, in the catalogue's language.
#pragma once

#include <string>
#include <string_view>

#include "messages/catalogue.h"
#include "reports/web_report_data.h"

namespace vuno::reports {

// The sections of the page that show figures of the scan alone, as they stand in it,
// so they can be made while the writers are still being sorted.
struct HtmlScanSections {
  std::string charts;  // per day, month, hour and weekday
  std::string texts;   // receivers and subjects
  std::string sources;  // programs, nets and zones
  std::string areas;
};
[[nodiscard]] HtmlScanSections HtmlScanParts(const WebReportData& data, const messages::WebTexts& texts);

// The sections that show the writers (and the page's head with the totals), made
// once the writers are sorted.
struct HtmlWriterSections {
  std::string head;         // up to and with the totals and the ranking
  std::string top_writers;  // between the charts and the receivers
  std::string quoters;      // after the top writers
  std::string bytes;        // between the subjects and the areas
  std::string foot;
};
[[nodiscard]] HtmlWriterSections HtmlWriterParts(const WebReportData& data, const messages::WebTexts& texts);

// The page from its two kinds of sections, made from the same figures.
[[nodiscard]] std::string HtmlPage(const HtmlWriterSections& writer_sections, const HtmlScanSections& scan_sections);
[[nodiscard]] std::string HtmlReport(const WebReportData& data, const messages::WebTexts& texts);

// `utf8` with &, <, >, " and ' written as character references, safe in text and in
// quoted attribute values.
std::string EscapeHtml(std::string_view utf8);

}  // namespace vuno::reports
