// The tables of the HTML page: the totals, the ranking, the writers, the areas and
// the lists of counted texts.
#pragma once

#include <vector>

#include "reports/html_page.h"
#include "reports/web_report_data.h"

namespace vuno::reports::html {

// A list of counted texts with a meter beside each count.
void CountedSection(Page& page, Texts& t, std::string_view id, std::string_view WebTexts::*heading,
                    std::string_view WebTexts::*text_head, std::string_view WebTexts::*count_head,
                    const std::vector<CountedText>& list);

void Totals(Page& page, Texts& t, const WebReportData& d);
void Ranking(Page& page, Texts& t, const WebReportData& d);
void TopWriters(Page& page, Texts& t, const WebReportData& d);
void Areas(Page& page, Texts& t, const WebReportData& d);
void Quoters(Page& page, Texts& t, const WebReportData& d);
// The programs, the nets and the zones the newer messages came from.
void Sources(Page& page, Texts& t, const WebReportData& d);

}  // namespace vuno::reports::html
