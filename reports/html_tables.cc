// Every table carries a caption (hidden from the eye, read out by screen readers)
// and a header row, so each reads on its own in a text browser.
#include "reports/html_tables.h"

namespace vuno::reports::html {

namespace {

// The names are the same in every language and so do not come from the catalogue. The switch has
// no default, which lets compilers warn when a new format lacks a case; kNone leaves the cell
// empty.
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

// The list must come sorted with the largest count first: the first entry sets the full length of
// the bars, and the places are simply counted 1, 2, 3, so equal counts still get different places.
// Counts of 4 and 1 give bars of 100.0% and 25.0%. The id also names the table, as in
// "receivers-table".
void CountedSection(Page& page, Texts& t, std::string_view id, std::string_view WebTexts::*heading,
                    std::string_view WebTexts::*text_head, std::string_view WebTexts::*count_head,
                    const std::vector<CountedText>& list) {
  const std::string title = t(heading);
  OpenSection(page, id, title);
  // The early return has to close the section itself, and it keeps front() below from being called
  // on an empty list.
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
    // Number and bar share one cell under a single head, so the row has three cells like the
    // header.
    page.Raw("<td class=\"n share\">");
    page.Number(entry.count);
    Meter(page, entry.count, top);
    page.Raw("</td></tr>\n");
  }
  CloseTable(page);
  page.Raw("</section>\n");
}

// Has no "none" line: a run without messages shows its zeros.
void Totals(Page& page, Texts& t, const WebReportData& d) {
  OpenSection(page, "totals", t(&WebTexts::totals));
  page.Raw("<dl class=\"totals\">");
  // Writes one label with its value. The div around each pair is allowed within a dl and gives the
  // style a box to frame, and the id gives each figure a fixed name whatever the page's language.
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
  // Only a count other than zero gets the warning colour.
  item(&WebTexts::area_errors, std::to_string(d.area_errors), "total-area-errors", d.area_errors != 0);
  page.Raw("</dl></section>\n");
}

namespace {

// How a place moved since the previous ranking: "+2" up, "-1" down, "new", or nothing.
// The text says it all; the arrow and the colour of the style only repeat it, so a
// text browser and a reader who does not see colour read the same.
void Movement(Page& page, const RankedLine& line, const std::string& new_entry) {
  // The missing place is tested first because the other branches dereference it. A smaller rank is
  // better, so from 3 to 1 is "+2" and from 2 to 3 is "-1". Each branch subtracts the smaller from
  // the larger and writes the sign itself, as Number takes an unsigned value. An unchanged place
  // still gets its empty cell, or the rest of the row would shift to the left.
  if (!line.previous_rank) {
    page.Raw("<td class=\"n move new\">");
    page.Text(new_entry);
  } else if (*line.previous_rank > line.rank) {
    page.Raw("<td class=\"n move up\">+");
    page.Number(*line.previous_rank - line.rank);
  } else if (*line.previous_rank < line.rank) {
    page.Raw("<td class=\"n move down\">-");
    page.Number(line.rank - *line.previous_rank);
  } else {
    page.Raw("<td class=\"n move\">");
  }
  page.Raw("</td>");
}

}  // namespace

void Ranking(Page& page, Texts& t, const WebReportData& d) {
  const std::string title = t(&WebTexts::ranking);
  OpenSection(page, "ranking", title);
  if (d.ranking.empty()) {
    // Uses its own sentence instead of the general "none" text.
    NoneLine(page, t, &WebTexts::ranking_empty);
    page.Raw("</section>\n");
    return;
  }
  // The change of each place stands beside it once there was a ranking before.
  std::vector<std::pair<std::string, bool>> heads = {{t(&WebTexts::rank), true}};
  // The same flag decides on the Movement cell in the loop below; the two must agree, or heads and
  // cells no longer line up.
  if (d.previous_ranking_known) heads.emplace_back(t(&WebTexts::change), true);
  heads.insert(heads.end(), {{t(&WebTexts::name), false}, {t(&WebTexts::messages), true}, {t(&WebTexts::share), false}});
  OpenTable(page, "ranking-table", title, heads);
  // Fetched once before the loop, since each call of t converts the text anew.
  const std::string decimal_point = t(&WebTexts::decimal_point);
  const std::string new_entry = t(&WebTexts::new_entry);
  // The bar and the percentage have different bases: the bar is measured against the first line,
  // the text against all new messages. With 3 and 1 of 4 messages the bars are 100.0% and 33.3%
  // long, while the texts read 75.0% and 25.0%.
  const uint64_t top = d.ranking.front().messages;
  for (const RankedLine& line : d.ranking) {
    page.Raw("<tr><td class=\"n\">");
    // The place comes from the data here, not from a counter as in the other lists, because
    // Movement compares this same number with the previous one.
    page.Number(line.rank);
    page.Raw("</td>");
    if (d.previous_ranking_known) Movement(page, line, new_entry);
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

// Expects the writer with the most messages first, as the bars are measured against that line.
void TopWriters(Page& page, Texts& t, const WebReportData& d) {
  const std::string title = t(&WebTexts::top_writers);
  OpenSection(page, "writers", title);
  if (d.top_writers.empty()) {
    NoneLine(page, t);
    page.Raw("</section>\n");
    return;
  }
  OpenTable(page, "writers-table", title,
            {{"#", true}, {t(&WebTexts::name), false}, {t(&WebTexts::messages), true}, {t(&WebTexts::local), false},
             {t(&WebTexts::lines), true}, {t(&WebTexts::quoted), true}});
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
    // The empty class replaces the default "t", whose wrapping rules are meant for free text such
    // as names.
    Cell(page, t(line.local ? &WebTexts::yes : &WebTexts::no), "");
    NumberCell(page, line.lines);
    NumberCell(page, line.quoted);
    page.Raw("</tr>\n");
  }
  CloseTable(page);
  page.Raw("</section>\n");
}

// Lists the areas in the order of the data and draws no bars, so it does not depend on any
// sorting.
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
             {t(&WebTexts::newer), true}, {t(&WebTexts::status), false}, {t(&WebTexts::area_writers), false}});
  for (const AreaLine& area : d.area_lines) {
    page.Raw("<tr>");
    Cell(page, area.path);
    Cell(page, FormatName(area.format), "");
    page.Raw("<td class=\"n\">");
    // Keeps the sign of the count; NumberCell takes an unsigned value and would write -1 as
    // 18446744073709551615.
    page.SignedNumber(area.messages);
    page.Raw("</td>");
    NumberCell(page, area.newer);
    // Each case writes exactly one cell. A new status without a case would leave its row one cell
    // short and move the writers under the wrong head. The style colours only missing and damaged.
    switch (area.status) {
      case scan::AreaStatus::kOk: Cell(page, t(&WebTexts::ok), "status-ok"); break;
      case scan::AreaStatus::kMissing: Cell(page, t(&WebTexts::missing), "status-missing"); break;
      case scan::AreaStatus::kDamaged: Cell(page, t(&WebTexts::damaged), "status-damaged"); break;
    }
    // Joins the area's writers into a single text such as "Anna (3), Ben (1)". The names stay
    // unescaped until Cell escapes the whole once; an area without writers gets an empty cell.
    std::string writers;
    for (const CountedText& writer : area.writers) {
      if (!writers.empty()) writers.append(", ");
      writers.append(writer.text).append(" (").append(std::to_string(writer.count)).append(")");
    }
    Cell(page, writers);
    page.Raw("</tr>\n");
  }
  CloseTable(page);
  page.Raw("</section>\n");
}

// The bars do not depend on the first line here, so the order of the data affects only the places.
void Quoters(Page& page, Texts& t, const WebReportData& d) {
  const std::string title = t(&WebTexts::quoters);
  OpenSection(page, "quoters", title);
  if (d.quoters.empty()) {
    NoneLine(page, t);
    page.Raw("</section>\n");
    return;
  }
  OpenTable(page, "quoters-table", title,
            {{"#", true}, {t(&WebTexts::name), false}, {t(&WebTexts::messages), true}, {t(&WebTexts::lines), true},
             {t(&WebTexts::quoted), true}, {t(&WebTexts::quoted_share), false}});
  const std::string decimal_point = t(&WebTexts::decimal_point);
  uint64_t place = 0;
  for (const QuoterLine& line : d.quoters) {
    page.Raw("<tr><td class=\"n\">");
    page.Number(++place);
    page.Raw("</td>");
    Cell(page, line.name);
    NumberCell(page, line.messages);
    NumberCell(page, line.lines);
    NumberCell(page, line.quoted);
    page.Raw("<td class=\"share\">");
    // The share is already in tenths of a per cent, so 1000 stands for the whole: 375 draws a bar
    // of 37.5%, and only a writer with nothing but quotes fills it.
    Meter(page, line.share_tenths, 1000);
    page.Raw(" ");
    // Splits the tenths into whole and decimal: 375 gives 37 and 5, written "37.5%" or, with a
    // German decimal point, "37,5%".
    page.Text(std::to_string(line.share_tenths / 10) + decimal_point + std::to_string(line.share_tenths % 10) + "%");
    page.Raw("</td></tr>\n");
  }
  CloseTable(page);
  page.Raw("</section>\n");
}

// Networks and zones are turned into CountedText so that CountedSection can draw them too. The
// conversion keeps the order, so both lists must already have their largest count first.
void Sources(Page& page, Texts& t, const WebReportData& d) {
  page.Raw("<div class=\"pair\">\n");
  CountedSection(page, t, "programs", &WebTexts::programs, &WebTexts::program, &WebTexts::messages, d.programs);
  std::vector<CountedText> nets;
  for (const NetLine& net : d.networks) nets.push_back({NetLineText(net), net.messages});
  CountedSection(page, t, "networks", &WebTexts::networks, &WebTexts::network, &WebTexts::messages, nets);
  // The pair closes before the zones, which therefore take the full width instead of becoming a
  // third item of the grid.
  page.Raw("</div>\n");
  std::vector<CountedText> zones;
  for (const ZoneLine& zone : d.zones) zones.push_back({std::to_string(zone.zone), zone.messages});
  CountedSection(page, t, "zones", &WebTexts::zones, &WebTexts::zone, &WebTexts::messages, zones);
}

}  // namespace vuno::reports::html
