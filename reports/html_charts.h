// The charts of the HTML page: a column chart as inline SVG, and the sections that
// show one with the table of its numbers beneath.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "reports/html_page.h"
#include "reports/web_report_data.h"

namespace vuno::reports::html {

struct Column {
  std::string label;  // UTF-8
  uint64_t value;
};

// A column chart, `heading_id` naming it; `wide` for the long charts of days and months.
void ColumnChart(Page& page, std::string_view heading_id, const std::vector<Column>& columns, bool wide);

// A chart with its table of numbers below it, or the "none" line.
void ChartSection(Page& page, Texts& t, std::string_view id, std::string_view WebTexts::*heading,
                  std::string_view WebTexts::*label_head, const std::vector<Column>& columns, bool any,
                  bool wide);

// The sections of new messages per day, month, hour and weekday.
std::string TimeCharts(const WebReportData& d, Texts& t);

}  // namespace vuno::reports::html
