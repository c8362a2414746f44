// The page is built for people first: a summary, the ranking, then charts that each
// carry their numbers in a table beneath, folded into a <details> so long tables do
// not bury the page. Colours come from CSS variables, so one set of SVG classes
// serves the light and the dark scheme. Long charts scroll sideways on a phone
// instead of shrinking their labels past reading.
#include "reports/html_report.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "common/format.h"

namespace vuno::reports {

namespace {

constexpr std::string_view kStyle = R"css(
:root{color-scheme:light dark;--bg:#f4f6f9;--fg:#18202a;--muted:#5a6572;--card:#fff;--line:#dfe3e8;
--accent:#2b67d6;--accent-soft:#dbe6fb;--warn:#b3261e}
@media (prefers-color-scheme:dark){:root{--bg:#0f141a;--fg:#e5e9ef;--muted:#9aa5b3;--card:#171d25;
--line:#2a323d;--accent:#6d9eff;--accent-soft:#22324d;--warn:#ff8a80}}
*{box-sizing:border-box}
html{-webkit-text-size-adjust:100%}
body{margin:0;background:var(--bg);color:var(--fg);font:16px/1.5 system-ui,-apple-system,"Segoe UI",Roboto,"Noto Sans",sans-serif}
header,main,footer{max-width:1120px;margin:0 auto;padding:0 16px}
header{padding-top:28px;padding-bottom:4px}
h1{font-size:1.75rem;line-height:1.2;margin:0 0 6px;overflow-wrap:anywhere}
h2{font-size:1.15rem;margin:0 0 12px}
p.period{margin:0;color:var(--muted)}
section{position:relative;background:var(--card);border:1px solid var(--line);border-radius:12px;padding:16px 18px;
margin:16px 0;min-width:0}
.pair{display:grid;grid-template-columns:repeat(auto-fit,minmax(min(100%,460px),1fr));gap:0 16px}
.pair>section{margin:16px 0}
.totals{display:grid;grid-template-columns:repeat(auto-fit,minmax(150px,1fr));gap:12px;margin:0;padding:0}
.totals div{border:1px solid var(--line);border-radius:10px;padding:10px 12px}
.totals dt{color:var(--muted);font-size:.85rem}
.totals dd{margin:0;font-size:1.6rem;font-weight:650;font-variant-numeric:tabular-nums}
.totals .bad dd{color:var(--warn)}
.scroll{overflow-x:auto}
table{border-collapse:collapse;width:100%;font-variant-numeric:tabular-nums}
caption{position:absolute;width:1px;height:1px;overflow:hidden;clip-path:inset(50%);white-space:nowrap}
th,td{padding:5px 8px;border-bottom:1px solid var(--line);text-align:left;vertical-align:top}
thead th{font-size:.8rem;color:var(--muted);font-weight:600;text-transform:uppercase;letter-spacing:.03em}
tbody th{font-weight:500}
.n{text-align:right;white-space:nowrap}
.t{overflow-wrap:break-word;word-break:normal}
td.share{min-width:7.5em;white-space:nowrap}
.bar{display:block;height:.6em;min-width:2px;border-radius:3px;background:var(--accent)}
.meter{display:inline-block;width:5em;background:var(--accent-soft);border-radius:3px;vertical-align:middle}
.n .meter{margin-left:.5em}
.status-missing,.status-damaged{color:var(--warn);font-weight:600}
figure{margin:0}
.chart{display:block;width:100%;height:auto}
.chart .grid{stroke:var(--line);stroke-width:1}
.chart .col{fill:var(--accent)}
.chart text{fill:var(--muted);font-size:13px;font-family:inherit}
details{margin-top:10px}
summary{cursor:pointer;color:var(--accent)}
p.none{color:var(--muted);margin:0}
footer{color:var(--muted);font-size:.85rem;padding-bottom:28px}
@media (max-width:480px){body{font-size:15px}header,main,footer{padding:0 10px}header{padding-top:18px}
section{padding:12px;border-radius:10px}th,td{padding:4px 5px}.totals dd{font-size:1.3rem}
.meter{display:none}td.share{min-width:0}.totals{grid-template-columns:repeat(2,1fr)}
thead th{letter-spacing:0;font-size:.68rem}.t{overflow-wrap:anywhere}}
)css";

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

using messages::WebTexts;

std::string Share(uint64_t part, uint64_t whole, std::string_view decimal_point) {
  const uint64_t tenths = whole == 0 ? 0 : (part * 1000 + whole / 2) / whole;
  std::string text = std::to_string(tenths / 10);
  text.append(decimal_point);
  text.append(std::to_string(tenths % 10));
  text.push_back('%');
  return text;
}

// As printf's "%.1f" writes it (std::to_chars promises the same text), without the
// cost of a format string: a chart of five years of days has tens of thousands.
std::string Number(double value) {
  char text[512];  // room for the largest double in full
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
  return std::string(text, end.ec == std::errc() ? end.ptr : text);
}

std::string Percent(uint64_t part, uint64_t whole) {
  return Number(whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole)) + "%";
}

// A bar as long as `part` is of `top`; decoration only, the number stands beside it.
void Meter(Page& page, uint64_t part, uint64_t top) {
  page.Raw("<span class=\"meter\" aria-hidden=\"true\"><span class=\"bar\" style=\"width:");
  page.Raw(Percent(part, top));
  page.Raw("\"></span></span>");
}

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

struct Column {
  std::string label;  // UTF-8
  uint64_t value;
};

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
  for (size_t i = 0; i < columns.size(); ++i) {
    const Column& c = columns[i];
    const double h = kPlotHeight * static_cast<double>(c.value) / static_cast<double>(top);
    const double x = kLeft + slot * static_cast<double>(i) + (slot - width) / 2;
    page.Raw("<rect class=\"col\" x=\"" + Number(x) + "\" y=\"" + Number(kTop + kPlotHeight - h) + "\" width=\"" +
             Number(width) + "\" height=\"" + Number(h) + "\"><title>");
    page.Text(c.label);
    page.Raw(": ");
    page.Number(c.value);
    page.Raw("</title></rect>");
    if (i % every == 0) {
      page.Raw("<text x=\"" + Number(kLeft + slot * (static_cast<double>(i) + 0.5)) + "\" y=\"" +
               Number(kTop + kPlotHeight + 19) + "\" text-anchor=\"middle\">");
      page.Text(c.label);
      page.Raw(" </text>");  // the blank parts the labels where SVG is read as text
    }
  }
  page.Raw("</svg></figure></div>\n");
}

void NoneLine(Page& page, Texts& t, std::string_view WebTexts::*text = &WebTexts::none) {
  page.Raw("<p class=\"none\">");
  page.Text(t(text));
  page.Raw("</p>");
}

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

void OpenTable(Page& page, std::string_view id, const std::string& caption, std::initializer_list<std::pair<std::string, bool>> heads) {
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

std::string_view FormatName(scan::AreaFormat format) {
  switch (format) {
    case scan::AreaFormat::kSquish: return "Squish";
    case scan::AreaFormat::kJam: return "JAM";
    case scan::AreaFormat::kMsg: return "*.MSG";
    case scan::AreaFormat::kNone: break;
  }
  return "";
}

void Cell(Page& page, std::string_view text, std::string_view cls = "t") {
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

// A list of counted texts with a meter beside each count.
void CountedSection(Page& page, Texts& t, std::string_view id, std::string_view WebTexts::*heading,
                    std::string_view WebTexts::*text_head, std::string_view WebTexts::*count_head,
                    const std::vector<CountedText>& list) {
  const std::string title = t(heading);
  OpenSection(page, id, title);
  if (list.empty()) {
    NoneLine(page, t);
    page.Raw("</section>\n");
    return;
  }
  OpenTable(page, std::string(id) + "-table", title, {{"#", true}, {t(text_head), false}, {t(count_head), true}});
  const uint64_t top = list.front().count;
  uint64_t place = 0;
  for (const CountedText& entry : list) {
    page.Raw("<tr><td class=\"n\">");
    page.Number(++place);
    page.Raw("</td>");
    Cell(page, entry.text);
    page.Raw("<td class=\"n share\">");
    page.Number(entry.count);
    Meter(page, entry.count, top);
    page.Raw("</td></tr>\n");
  }
  CloseTable(page);
  page.Raw("</section>\n");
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

std::string Shown(std::string_view stamp) {
  std::string text(stamp);
  std::replace(text.begin(), text.end(), 'T', ' ');
  return text;
}

void Totals(Page& page, Texts& t, const WebReportData& d) {
  OpenSection(page, "totals", t(&WebTexts::totals));
  page.Raw("<dl class=\"totals\">");
  const auto item = [&](std::string_view WebTexts::*label, const std::string& value, std::string_view id, bool bad) {
    page.Raw(bad ? "<div class=\"bad\" id=\"" : "<div id=\"");
    page.Raw(id);
    page.Raw("\"><dt>");
    page.Text(t(label));
    page.Raw("</dt><dd>");
    page.Text(value);
    page.Raw("</dd></div>");
  };
  item(&WebTexts::areas_seen, std::to_string(d.areas), "total-areas", false);
  item(&WebTexts::messages_in_bases, std::to_string(d.messages), "total-messages", false);
  item(&WebTexts::new_messages, std::to_string(d.newer), "total-new", false);
  item(&WebTexts::writers, std::to_string(d.writers), "total-writers", false);
  item(&WebTexts::area_errors, std::to_string(d.area_errors), "total-area-errors", d.area_errors != 0);
  page.Raw("</dl></section>\n");
}

void Ranking(Page& page, Texts& t, const WebReportData& d) {
  const std::string title = t(&WebTexts::ranking);
  OpenSection(page, "ranking", title);
  if (d.ranking.empty()) {
    NoneLine(page, t, &WebTexts::ranking_empty);
    page.Raw("</section>\n");
    return;
  }
  OpenTable(page, "ranking-table", title,
            {{t(&WebTexts::rank), true}, {t(&WebTexts::name), false}, {t(&WebTexts::messages), true},
             {t(&WebTexts::share), false}});
  const std::string decimal_point = t(&WebTexts::decimal_point);
  const uint64_t top = d.ranking.front().messages;
  for (const RankedLine& line : d.ranking) {
    page.Raw("<tr><td class=\"n\">");
    page.Number(line.rank);
    page.Raw("</td>");
    Cell(page, line.name);
    NumberCell(page, line.messages);
    page.Raw("<td class=\"share\">");
    Meter(page, line.messages, top);
    page.Raw(" ");
    page.Text(Share(line.messages, d.newer, decimal_point));
    page.Raw("</td></tr>\n");
  }
  CloseTable(page);
  page.Raw("</section>\n");
}

void TopWriters(Page& page, Texts& t, const WebReportData& d) {
  const std::string title = t(&WebTexts::top_writers);
  OpenSection(page, "writers", title);
  if (d.top_writers.empty()) {
    NoneLine(page, t);
    page.Raw("</section>\n");
    return;
  }
  OpenTable(page, "writers-table", title,
            {{"#", true}, {t(&WebTexts::name), false}, {t(&WebTexts::messages), true}, {t(&WebTexts::local), false}});
  const uint64_t top = d.top_writers.front().messages;
  uint64_t place = 0;
  for (const WriterLine& line : d.top_writers) {
    page.Raw("<tr><td class=\"n\">");
    page.Number(++place);
    page.Raw("</td>");
    Cell(page, line.name);
    page.Raw("<td class=\"n share\">");
    page.Number(line.messages);
    Meter(page, line.messages, top);
    page.Raw("</td>");
    Cell(page, t(line.local ? &WebTexts::yes : &WebTexts::no), "");
    page.Raw("</tr>\n");
  }
  CloseTable(page);
  page.Raw("</section>\n");
}

void Areas(Page& page, Texts& t, const WebReportData& d) {
  const std::string title = t(&WebTexts::areas);
  OpenSection(page, "areas", title);
  if (d.area_lines.empty()) {
    NoneLine(page, t);
    page.Raw("</section>\n");
    return;
  }
  OpenTable(page, "areas-table", title,
            {{t(&WebTexts::area), false}, {t(&WebTexts::format), false}, {t(&WebTexts::in_base), true},
             {t(&WebTexts::newer), true}, {t(&WebTexts::status), false}});
  for (const AreaLine& area : d.area_lines) {
    page.Raw("<tr>");
    Cell(page, area.path);
    Cell(page, FormatName(area.format), "");
    page.Raw("<td class=\"n\">");
    page.SignedNumber(area.messages);
    page.Raw("</td>");
    NumberCell(page, area.newer);
    switch (area.status) {
      case scan::AreaStatus::kOk: Cell(page, t(&WebTexts::ok), "status-ok"); break;
      case scan::AreaStatus::kMissing: Cell(page, t(&WebTexts::missing), "status-missing"); break;
      case scan::AreaStatus::kDamaged: Cell(page, t(&WebTexts::damaged), "status-damaged"); break;
    }
    page.Raw("</tr>\n");
  }
  CloseTable(page);
  page.Raw("</section>\n");
}

}  // namespace

std::string EscapeHtml(std::string_view utf8) {
  std::string text;
  text.reserve(utf8.size());
  AppendEscapedHtml(text, utf8);
  return text;
}

HtmlScanSections HtmlScanParts(const WebReportData& d, const messages::WebTexts& texts) {
  Texts t(texts);
  HtmlScanSections sections;
  Page charts;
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
  sections.charts = std::move(charts.html());

  Page counted;
  counted.Raw("<div class=\"pair\">\n");
  CountedSection(counted, t, "receivers", &WebTexts::receivers, &WebTexts::name, &WebTexts::messages, d.receivers);
  CountedSection(counted, t, "subjects", &WebTexts::subjects, &WebTexts::subject, &WebTexts::messages, d.subjects);
  counted.Raw("</div>\n");
  sections.texts = std::move(counted.html());

  Page areas;
  Areas(areas, t, d);
  sections.areas = std::move(areas.html());
  return sections;
}

HtmlWriterSections HtmlWriterParts(const WebReportData& d, const messages::WebTexts& texts) {
  Texts t(texts);
  HtmlWriterSections sections;
  Page page;
  // Catalogue formats are code page 437 and their "%s" survives the conversion, so the
  // UTF-8 texts are put in after it.
  const std::string board_title = Format(t(&WebTexts::title), {d.board});
  page.Raw("<!DOCTYPE html>\n<html lang=\"");
  page.Text(t(&WebTexts::lang));
  page.Raw("\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<meta name=\"color-scheme\" content=\"light dark\">\n<meta name=\"generator\" content=\"");
  page.Text(d.program + " " + d.version);
  page.Raw("\">\n<title>");
  page.Text(board_title);
  page.Raw("</title>\n<style>");
  page.Raw(kStyle);
  page.Raw("</style>\n</head>\n<body>\n<header>\n<h1>");
  page.Text(board_title);
  page.Raw("</h1>\n<p class=\"period\">");
  const std::string to = "<time id=\"period-to\" datetime=\"" + d.period_to + "\">" + Shown(d.period_to) + "</time>";
  if (d.period_from) {
    page.Raw(Format(EscapeHtml(t(&WebTexts::period)),
                    {"<time id=\"period-from\" datetime=\"" + *d.period_from + "\">" + Shown(*d.period_from) +
                         "</time>",
                     to}));
  } else {
    page.Raw(Format(EscapeHtml(t(&WebTexts::period_since_last_run)), {to}));
  }
  page.Raw("</p>\n</header>\n<main>\n");
  Totals(page, t, d);
  Ranking(page, t, d);
  sections.head = std::move(page.html());

  Page writers;
  TopWriters(writers, t, d);
  sections.top_writers = std::move(writers.html());

  Page bytes;
  CountedSection(bytes, t, "bytes", &WebTexts::bytes, &WebTexts::name, &WebTexts::text_bytes, d.text_bytes);
  sections.bytes = std::move(bytes.html());

  Page foot;
  foot.Raw("</main>\n<footer><p>");
  foot.Text(Format(t(&WebTexts::made_by), {d.program, d.version}));
  foot.Raw("</p></footer>\n</body>\n</html>\n");
  sections.foot = std::move(foot.html());
  return sections;
}

std::string HtmlPage(const HtmlWriterSections& w, const HtmlScanSections& s) {
  std::string html;
  html.reserve(w.head.size() + s.charts.size() + w.top_writers.size() + s.texts.size() + w.bytes.size() +
               s.areas.size() + w.foot.size());
  html.append(w.head).append(s.charts).append(w.top_writers).append(s.texts).append(w.bytes).append(s.areas);
  html.append(w.foot);
  return html;
}

std::string HtmlReport(const WebReportData& d, const messages::WebTexts& texts) {
  return HtmlPage(HtmlWriterParts(d, texts), HtmlScanParts(d, texts));
}

}  // namespace vuno::reports
