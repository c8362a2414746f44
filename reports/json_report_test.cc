#include "reports/json_report.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vuno::reports {
namespace {

using Json = nlohmann::ordered_json;

std::vector<std::string> Keys(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

WebReportData Sample() {
  WebReportData d;
  d.program = "vuno-dos-de";
  d.version = "1.0.0";
  d.board = "2:240/1";
  d.period_from = "1995-03-01T00:00:00";
  d.period_to = "1995-03-06T09:00:00";
  d.areas = 3;
  d.messages = -1;  // a damaged header's count is printed as stored
  d.newer = 5;
  d.writers = 2;
  d.area_errors = 2;
  d.ranking = {{1, "Anna", 3}, {2, "<b>\"Bob\" & \\co</b>", 2}};
  d.top_writers = {{"Anna", 3, true}, {"Guest\xEF\xBF\xBD", 2, false}};
  d.area_lines = {{"/fido/net.SQD", scan::AreaFormat::kSquish, scan::AreaStatus::kOk, 4, 3},
                  {"/fido/jam.JHR", scan::AreaFormat::kJam, scan::AreaStatus::kDamaged, -1, 2},
                  {"missing.SQD", scan::AreaFormat::kNone, scan::AreaStatus::kMissing, 0, 0}};
  d.days = {{1995, 3, 4, 3}, {1995, 3, 5, 2}};
  d.months = {{1995, 3, 0, 5}};
  d.hours[0] = 1;
  d.hours[23] = 4;
  d.weekdays[6] = 5;
  d.receivers = {{"All", 4}, {"\xD0\x90", 1}};
  d.subjects = {{"Plans\ttab", 5}};
  d.text_bytes = {{"Anna", 1234}};
  return d;
}

TEST(JsonReport, EveryFieldInItsPlaceWithItsValue) {
  const std::string text = JsonReport(Sample());
  ASSERT_EQ(text.back(), '\n');
  const Json doc = Json::parse(text);
  EXPECT_EQ(Keys(doc), (std::vector<std::string>{"format", "program", "version", "board", "period", "totals",
                                                  "ranking", "writers", "areas", "days", "months", "hours",
                                                  "weekdays", "receivers", "subjects", "bytes"}));
  EXPECT_EQ(doc["format"], 1);
  EXPECT_EQ(doc["program"], "vuno-dos-de");
  EXPECT_EQ(doc["version"], "1.0.0");
  EXPECT_EQ(doc["board"], "2:240/1");
  EXPECT_EQ(doc["period"], Json::parse(R"({"from": "1995-03-01T00:00:00", "to": "1995-03-06T09:00:00"})"));
  EXPECT_EQ(doc["totals"],
            Json::parse(R"({"areas": 3, "messages": -1, "new": 5, "writers": 2, "area_errors": 2})"));
  EXPECT_EQ(doc["ranking"], Json::parse(R"([{"rank": 1, "name": "Anna", "messages": 3},
                                           {"rank": 2, "name": "<b>\"Bob\" & \\co</b>", "messages": 2}])"));
  EXPECT_EQ(doc["writers"], Json::parse(R"([{"name": "Anna", "messages": 3, "local": true},
                                           {"name": "Guest\ufffd", "messages": 2, "local": false}])"));
  EXPECT_EQ(doc["areas"], Json::parse(R"([
      {"path": "/fido/net.SQD", "format": "squish", "messages": 4, "new": 3, "status": "ok"},
      {"path": "/fido/jam.JHR", "format": "jam", "messages": -1, "new": 2, "status": "damaged"},
      {"path": "missing.SQD", "format": null, "messages": 0, "new": 0, "status": "missing"}])"));
  EXPECT_EQ(doc["days"], Json::parse(R"([{"date": "1995-03-04", "messages": 3}, {"date": "1995-03-05", "messages": 2}])"));
  EXPECT_EQ(doc["months"], Json::parse(R"([{"month": "1995-03", "messages": 5}])"));
  EXPECT_EQ(doc["hours"], Json::parse("[1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,4]"));
  EXPECT_EQ(doc["weekdays"], Json::parse("[0,0,0,0,0,0,5]"));
  EXPECT_EQ(doc["receivers"], Json::parse(R"([{"name": "All", "messages": 4}, {"name": "\u0410", "messages": 1}])"));
  EXPECT_EQ(doc["subjects"], Json::parse(R"([{"subject": "Plans\ttab", "messages": 5}])"));
  EXPECT_EQ(doc["bytes"], Json::parse(R"([{"name": "Anna", "bytes": 1234}])"));
}

TEST(JsonReport, UntrustedTextIsEscapedAndEmptyListsStayLists) {
  WebReportData d;
  d.board = std::string("q\"b\\s/\x01\x1F", 8);
  const std::string text = JsonReport(d);
  EXPECT_NE(text.find(R"("board": "q\"b\\s/\u0001\u001f")"), std::string::npos) << text;
  const Json doc = Json::parse(text);
  EXPECT_EQ(doc["board"], d.board);
  for (const char* list : {"ranking", "writers", "areas", "days", "months", "receivers", "subjects", "bytes"}) {
    EXPECT_TRUE(doc[list].is_array() && doc[list].empty()) << list;
  }
  // Bytes that are no UTF-8 never make a document that does not parse.
  d.board = "\xFF";
  EXPECT_EQ(Json::parse(JsonReport(d))["board"], "\xEF\xBF\xBD");
}

// The document is put together from fields dumped one by one: it must be exactly the
// text that dumping it in one piece gives, whatever the lists hold.
TEST(JsonReport, IsTheDumpOfTheWholeDocument) {
  WebReportData empty;
  WebReportData hostile = Sample();
  hostile.board = std::string("line\nfeed \"q\" \x01", 15);
  hostile.subjects = {{"{\n  \"x\": [1]\n}", 2}};
  for (const WebReportData* d : {&empty, &hostile}) {
    const std::string text = JsonReport(*d);
    EXPECT_EQ(Json::parse(text).dump(2, ' ', false) + "\n", text);
  }
}

}  // namespace
}  // namespace vuno::reports
