// Every table carries a caption (hidden from the eye, read out by screen readers)
// and a header row, so each reads on its own in a text browser.
#include "reports/html_tables.h"

namespace vuno::reports::html {

namespace {

std::string_view FormatName(scan::AreaFormat format) {
  switch (format) {
    case scan::AreaFormat::kSquish: return "Squish";
    case scan::AreaFormat::kJam: return "JAM";
    case scan::AreaFormat::kMsg: return "*.MSG";
    case scan::AreaFormat::kNone: break;
  }
  return "";
}

}  // namespace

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

}  // namespace vuno::reports::html
