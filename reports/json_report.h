// The JSON document of the web reports: the figures of WebReportData as one UTF-8
// JSON object, its fields described in vuno.cfg(5).
#pragma once

#include <string>

#include "reports/web_report_data.h"

namespace vuno::reports {

inline constexpr int kJsonFormat = 1;

// The whole document, ending in a line feed.
[[nodiscard]] std::string JsonReport(const WebReportData& data);

}  // namespace vuno::reports
