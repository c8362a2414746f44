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

}  // namespace

std::string JsonReport(const WebReportData& data) {
  Json doc;
  doc["format"] = kJsonFormat;
  doc["program"] = data.program;
  doc["version"] = data.version;
  doc["board"] = data.board;
  doc["period"] = {{"from", data.period_from}, {"to", data.period_to}};
  doc["totals"] = {{"areas", data.areas},
                   {"messages", data.messages},
                   {"new", data.newer},
                   {"writers", data.writers},
                   {"area_errors", data.area_errors}};
  Json ranking = Array(data.ranking.size());
  for (const RankedLine& line : data.ranking) {
    Json entry = Json::object();
    entry["rank"] = line.rank;
    entry["name"] = line.name;
    entry["messages"] = line.messages;
    ranking.push_back(std::move(entry));
  }
  doc["ranking"] = std::move(ranking);
  Json writers = Json::array();
  for (const WriterLine& line : data.top_writers) {
    writers.push_back({{"name", line.name}, {"messages", line.messages}, {"local", line.local}});
  }
  doc["writers"] = std::move(writers);
  Json areas = Json::array();
  for (const AreaLine& area : data.area_lines) {
    areas.push_back({{"path", area.path},
                     {"format", FormatField(area.format)},
                     {"messages", area.messages},
                     {"new", area.newer},
                     {"status", StatusField(area.status)}});
  }
  doc["areas"] = std::move(areas);
  Json days = Array(data.days.size());
  for (const DayLine& day : data.days) days.push_back(Pair("date", DayLineText(day), "messages", day.messages));
  doc["days"] = std::move(days);
  Json months = Array(data.months.size());
  for (const DayLine& month : data.months) months.push_back(Pair("month", DayLineText(month), "messages", month.messages));
  doc["months"] = std::move(months);
  doc["hours"] = data.hours;
  doc["weekdays"] = data.weekdays;
  doc["receivers"] = Counted(data.receivers, "name", "messages");
  doc["subjects"] = Counted(data.subjects, "subject", "messages");
  doc["bytes"] = Counted(data.text_bytes, "name", "bytes");
  return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace vuno::reports
