// Long charts scroll sideways on a phone instead of shrinking their labels past
// reading. Colours come from the page's CSS variables, so one set of SVG classes
// serves the light and the dark scheme.
#include "reports/html_charts.h"

#include <algorithm>

namespace vuno::reports::html {

namespace {

// A round ceiling for the value axis: 1, 2 or 5 times a power of ten.
uint64_t AxisTop(uint64_t highest) {
  uint64_t step = 1;
  for (;;) {
    for (const uint64_t m : {1u, 2u, 5u}) {
      if (step * m >= highest) return step * m;
    }
    step *= 10;
  }
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(' ', start), text.size());
    if (end > start) words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

}  // namespace

// A column chart as inline SVG: value axis with three lines, a column per entry with
// its label and number as a tooltip, and as many labels beneath as fit. One unit of
// the drawing is one pixel at its natural width; it may shrink to 60 % of that, and
// scrolls sideways where even that does not fit.
void ColumnChart(Page& page, std::string_view heading_id, const std::vector<Column>& columns, bool wide) {
  constexpr double kLeft = 46, kTop = 12, kPlotHeight = 170, kBottom = 30, kRight = 10;
  constexpr double kCharWidth = 7.5;  // of the 13-pixel labels, roughly
  const size_t n = std::max<size_t>(columns.size(), 1);
  const double plot_width = wide ? std::clamp(static_cast<double>(n) * 44.0, 300.0, 1000.0) : std::clamp(static_cast<double>(n) * 22.0, 260.0, 720.0);
  uint64_t highest = 0;
  size_t longest = 1;
  for (const Column& c : columns) {
    highest = std::max(highest, c.value);
    longest = std::max(longest, c.label.size());
  }
  const uint64_t top = AxisTop(std::max<uint64_t>(highest, 1));
  const double slot = plot_width / static_cast<double>(n);
  const double width = std::clamp(slot * (n > 60 ? 0.9 : 0.72), 1.0, 48.0);
  const size_t every = std::max<size_t>(1, static_cast<size_t>((static_cast<double>(longest) * kCharWidth + 10) / slot + 0.999));
  const double total_width = kLeft + plot_width + kRight;
  page.Raw("<div class=\"scroll\"><figure><svg class=\"chart\" role=\"img\" aria-labelledby=\"");
  page.Raw(heading_id);
  page.Raw("\" viewBox=\"0 0 " + Number(total_width) + " " + Number(kTop + kPlotHeight + kBottom) +
           "\" style=\"max-width:" + Number(total_width) + "px;min-width:" + Number(total_width * 0.6) +
           "px\" xmlns=\"http://www.w3.org/2000/svg\">");
  for (int i = 0; i <= 2; ++i) {
    const double y = kTop + kPlotHeight - kPlotHeight * i / 2.0;
    page.Raw("<line class=\"grid\" x1=\"" + Number(kLeft) + "\" x2=\"" + Number(kLeft + plot_width) + "\" y1=\"" +
             Number(y) + "\" y2=\"" + Number(y) + "\"/>");
    page.Raw("<text x=\"" + Number(kLeft - 6) + "\" y=\"" + Number(y + 4) + "\" text-anchor=\"end\">");
    page.Number(top * static_cast<uint64_t>(i) / 2);
    page.Raw(" </text>");  // the blank parts the labels where SVG is read as text
  }
  // A day chart has a column for each of thousands of days: its pieces go into the
  // page one by one, not through strings put together first.
  const std::string column_width = Number(width);
  const std::string label_y = Number(kTop + kPlotHeight + 19);
  for (size_t i = 0; i < columns.size(); ++i) {
    const Column& c = columns[i];
    const double h = kPlotHeight * static_cast<double>(c.value) / static_cast<double>(top);
    const double x = kLeft + slot * static_cast<double>(i) + (slot - width) / 2;
    page.Raw("<rect class=\"col\" x=\"");
    page.Raw(Number(x));
    page.Raw("\" y=\"");
    page.Raw(Number(kTop + kPlotHeight - h));
    page.Raw("\" width=\"");
    page.Raw(column_width);
    page.Raw("\" height=\"");
    page.Raw(Number(h));
    page.Raw("\"><title>");
    page.Text(c.label);
    page.Raw(": ");
    page.Number(c.value);
    page.Raw("</title></rect>");
    if (i % every == 0) {
      page.Raw("<text x=\"");
      page.Raw(Number(kLeft + slot * (static_cast<double>(i) + 0.5)));
      page.Raw("\" y=\"");
      page.Raw(label_y);
      page.Raw("\" text-anchor=\"middle\">");
      page.Text(c.label);
      page.Raw(" </text>");  // the blank parts the labels where SVG is read as text
    }
  }
  page.Raw("</svg></figure></div>\n");
}

// A chart with its table of numbers below it, or the "none" line.
void ChartSection(Page& page, Texts& t, std::string_view id, std::string_view WebTexts::*heading,
                  std::string_view WebTexts::*label_head, const std::vector<Column>& columns, bool any,
                  bool wide) {
  const std::string title = t(heading);
  OpenSection(page, id, title);
  if (!any) {
    NoneLine(page, t);
  } else {
    ColumnChart(page, std::string(id) + "-h", columns, wide);
    page.Raw("<details><summary>");
    page.Text(t(&WebTexts::numbers));
    page.Raw("</summary>\n");
    OpenTable(page, std::string(id) + "-table", title, {{t(label_head), false}, {t(&WebTexts::messages), true}});
    for (const Column& c : columns) {
      page.Raw("<tr><th scope=\"row\">");
      page.Text(c.label);
      page.Raw("</th>");
      NumberCell(page, c.value);
      page.Raw("</tr>\n");
    }
    CloseTable(page);
    page.Raw("</details>");
  }
  page.Raw("</section>\n");
}

std::string TimeCharts(const WebReportData& d, Texts& t) {
  Page charts;
  // Some 300 bytes a day or month in the chart and the table below it: room made once,
  // where a page grown by doubling takes every size on the way afresh.
  charts.html().reserve((d.days.size() + d.months.size()) * 300 + 16384);
  std::vector<Column> columns;
  for (const DayLine& day : d.days) columns.push_back({DayLineText(day), day.messages});
  ChartSection(charts, t, "days", &WebTexts::per_day, &WebTexts::date, columns, !columns.empty(), true);
  columns.clear();
  for (const DayLine& month : d.months) columns.push_back({DayLineText(month), month.messages});
  ChartSection(charts, t, "months", &WebTexts::per_month, &WebTexts::month, columns, !columns.empty(), true);

  charts.Raw("<div class=\"pair\">\n");
  columns.clear();
  uint64_t any = 0;
  for (size_t hour = 0; hour < d.hours.size(); ++hour) {
    columns.push_back({std::to_string(hour), d.hours[hour]});
    any += d.hours[hour];
  }
  ChartSection(charts, t, "hours", &WebTexts::per_hour, &WebTexts::hour, columns, any != 0, false);
  columns.clear();
  any = 0;
  const std::vector<std::string> names = Words(t(&WebTexts::weekday_names));
  for (size_t day = 0; day < d.weekdays.size(); ++day) {
    columns.push_back({day < names.size() ? names[day] : std::to_string(day + 1), d.weekdays[day]});
    any += d.weekdays[day];
  }
  ChartSection(charts, t, "weekdays", &WebTexts::per_weekday, &WebTexts::weekday, columns, any != 0, false);
  charts.Raw("</div>\n");
  return std::move(charts.html());
}

}  // namespace vuno::reports::html
