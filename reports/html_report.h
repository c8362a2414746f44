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
  std::string areas;
};
[[nodiscard]] HtmlScanSections HtmlScanParts(const WebReportData& data, const messages::WebTexts& texts);

// The whole page, with the scan's sections made by HtmlScanParts from the same figures.
[[nodiscard]] std::string HtmlReport(const WebReportData& data, const messages::WebTexts& texts,
                                     const HtmlScanSections& scan_sections);
[[nodiscard]] std::string HtmlReport(const WebReportData& data, const messages::WebTexts& texts);

// `utf8` with &, <, >, " and ' written as character references, safe in text and in
// quoted attribute values.
std::string EscapeHtml(std::string_view utf8);

}  // namespace vuno::reports
