// The frame of the HTML page: the document's head with its styles, the page's
// heading with the period, and its foot.
#pragma once

#include <string>

#include "reports/html_page.h"
#include "reports/web_report_data.h"

namespace vuno::reports::html {

// Everything before the first section.
void PageHead(Page& page, Texts& t, const WebReportData& d);
// Everything after the last section.
std::string PageFoot(const WebReportData& d, Texts& t);

}  // namespace vuno::reports::html
