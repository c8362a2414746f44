// The HTML page of the web reports: one self-contained HTML5 file (inline CSS and
// inline SVG charts, no script, nothing fetched) with every figure of WebReportData,
// each chart followed by a table of its numbers, in the catalogue's language.
#pragma once

#include <string>
#include <string_view>

#include "messages/catalogue.h"
#include "reports/web_report_data.h"

namespace vuno::reports {

[[nodiscard]] std::string HtmlReport(const WebReportData& data, const messages::WebTexts& texts);

// `utf8` with &, <, >, " and ' written as character references, safe in text and in
// quoted attribute values.
std::string EscapeHtml(std::string_view utf8);

}  // namespace vuno::reports
