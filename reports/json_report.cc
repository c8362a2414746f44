// nlohmann's ordered_json keeps the fields in the order the manual lists them, and
// escapes every character JSON needs escaped; the texts are valid UTF-8 already.
#include "reports/json_report.h"

#include <nlohmann/json.hpp>

namespace vuno::reports {

namespace {

using Json = nlohmann::ordered_json;

// The lists are built element by element and moved into place: brace lists copy
// every value they hold once more, which costs more than all the rest of the work
// on a board with thousands of writers and days.
Json Array(size_t size) {
  Json array = Json::array();
  array.get_ref<Json::array_t&>().reserve(size);
  return array;
}

template <typename A, typename B>
Json Pair(const char* a_field, A a, const char* b_field, B b) {
  Json object = Json::object();
  object[a_field] = std::move(a);
  object[b_field] = std::move(b);
  return object;
}

Json Counted(const std::vector<CountedText>& list, const char* text_field, const char* count_field) {
  Json array = Array(list.size());
  for (const CountedText& entry : list) array.push_back(Pair(text_field, entry.text, count_field, entry.count));
  return array;
}

Json FormatField(scan::AreaFormat format) {
  switch (format) {
    case scan::AreaFormat::kSquish: return "squish";
    case scan::AreaFormat::kJam: return "jam";
    case scan::AreaFormat::kNone: break;
  }
  return nullptr;
}

const char* StatusField(scan::AreaStatus status) {
  switch (status) {
    case scan::AreaStatus::kMissing: return "missing";
    case scan::AreaStatus::kDamaged: return "damaged";
    case scan::AreaStatus::kOk: break;
  }
  return "ok";
}

// One field of the document, as the whole document's dump would write it: a value
// dumped alone is the same text but for the indentation of its lines, which inside
// the document begin one level deeper. Texts hold no raw line feed (JSON escapes it),
// so every one in the dump begins such a line.
void AppendField(std::string& out, std::string_view name, const Json& value) {
  if (!out.empty()) out.append(",\n");
  out.append("  \"").append(name).append("\": ");
  const std::string text = value.dump(2, ' ', false, Json::error_handler_t::replace);
  size_t from = 0;
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
    out.append(text, from, at + 1 - from).append("  ");
    from = at + 1;
  }
  out.append(text, from);
}

}  // namespace

std::string JsonScanFields(const WebReportData& data) {
  std::string out;
  Json areas = Json::array();
  for (const AreaLine& area : data.area_lines) {
    areas.push_back({{"path", area.path},
                     {"format", FormatField(area.format)},
                     {"messages", area.messages},
                     {"new", area.newer},
                     {"status", StatusField(area.status)}});
  }
  AppendField(out, "areas", areas);
  Json days = Array(data.days.size());
  for (const DayLine& day : data.days) days.push_back(Pair("date", DayLineText(day), "messages", day.messages));
  AppendField(out, "days", days);
  Json months = Array(data.months.size());
  for (const DayLine& month : data.months) months.push_back(Pair("month", DayLineText(month), "messages", month.messages));
  AppendField(out, "months", months);
  AppendField(out, "hours", data.hours);
  AppendField(out, "weekdays", data.weekdays);
  AppendField(out, "receivers", Counted(data.receivers, "name", "messages"));
  AppendField(out, "subjects", Counted(data.subjects, "subject", "messages"));
  return out;
}

JsonWriterFields JsonWriterParts(const WebReportData& data) {
  JsonWriterFields fields;
  std::string& head = fields.head;
  AppendField(head, "format", kJsonFormat);
  AppendField(head, "program", data.program);
  AppendField(head, "version", data.version);
  AppendField(head, "board", data.board);
  Json period = Json::object();
  period["from"] = data.period_from;
  period["to"] = data.period_to;
  AppendField(head, "period", period);
  Json totals = Json::object();
  totals["areas"] = data.areas;
  totals["messages"] = data.messages;
  totals["new"] = data.newer;
  totals["writers"] = data.writers;
  totals["area_errors"] = data.area_errors;
  AppendField(head, "totals", totals);
  Json ranking = Array(data.ranking.size());
  for (const RankedLine& line : data.ranking) {
    Json entry = Json::object();
    entry["rank"] = line.rank;
    entry["name"] = line.name;
    entry["messages"] = line.messages;
    ranking.push_back(std::move(entry));
  }
  AppendField(head, "ranking", ranking);
  Json writers = Json::array();
  for (const WriterLine& line : data.top_writers) {
    writers.push_back({{"name", line.name}, {"messages", line.messages}, {"local", line.local}});
  }
  AppendField(head, "writers", writers);
  AppendField(fields.bytes, "bytes", Counted(data.text_bytes, "name", "bytes"));
  return fields;
}

std::string JsonDocument(const JsonWriterFields& writer_fields, std::string_view scan_fields) {
  std::string out;
  out.reserve(writer_fields.head.size() + scan_fields.size() + writer_fields.bytes.size() + 16);
  out.append("{\n").append(writer_fields.head).append(",\n").append(scan_fields).append(",\n");
  out.append(writer_fields.bytes).append("\n}\n");
  return out;
}

std::string JsonReport(const WebReportData& data) { return JsonDocument(JsonWriterParts(data), JsonScanFields(data)); }

}  // namespace vuno::reports
