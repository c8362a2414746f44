// The JSON document of the web reports: the figures of WebReportData as one UTF-8
// JSON object, its fields described in vuno.cfg(5).
#pragma once

#include <string>
#include <string_view>

#include "reports/web_report_data.h"

namespace vuno::reports {

inline constexpr int kJsonFormat = 1;

// The fields that come from the scan alone (areas, days, months, hours, weekdays,
// receivers, subjects, programs, networks, zones), as they stand in the document, so they can be made while the
// writers are still being sorted.
[[nodiscard]] std::string JsonScanFields(const WebReportData& data);

// The fields that show the writers (and those before them), made once the writers
// are sorted.
struct JsonWriterFields {
  std::string head;   // "format" to "writers"
  std::string bytes;  // "bytes" and "quoters", the last fields
};
[[nodiscard]] JsonWriterFields JsonWriterParts(const WebReportData& data);

// The whole document, ending in a line feed, from its two kinds of fields, made from
// the same figures.
[[nodiscard]] std::string JsonDocument(const JsonWriterFields& writer_fields, std::string_view scan_fields);
[[nodiscard]] std::string JsonReport(const WebReportData& data);

}  // namespace vuno::reports
