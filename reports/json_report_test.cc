/*
 * Checks the JSON document that JsonReport makes from hand-filled figures, by two routes. Some
 * tests hand the text to a Python JSON parser through the testing helpers and compare values, key
 * order or the rewritten text; they skip themselves when Python cannot be used. Others compare the
 * raw text directly and need no parser. Sample supplies the filled figures, and a default
 * WebReportData supplies the empty ones.
 */
#include "reports/json_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/python_json.h"

namespace vuno::reports {
namespace {

// `undated` is left unset on purpose of the expected totals, which show it as 0. The other figures
// mostly differ from each other, so that two swapped fields show up.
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
  // Anna has no previous rank and must give null, Bob has 1. His name holds quotes and a
  // backslash, which JSON escapes, and markup, which it leaves alone.
  d.ranking = {{1, "Anna", 3}, {2, "<b>\"Bob\" & \\co</b>", 2, 1}};
  // The three bytes after "Guest" are U+FFFD in valid UTF-8, so they must pass through unchanged.
  d.top_writers = {{"Anna", 3, true, 40, 10}, {"Guest\xEF\xBF\xBD", 2, false, 7, 0}};
  // The four rows cover each format and each status, null format included. Only the first has
  // writers; the others must show an empty list.
  d.area_lines = {{"/fido/net.SQD", scan::AreaFormat::kSquish, scan::AreaStatus::kOk, 4, 3, {{"Anna", 2}, {"Guest", 1}}},
                  {"/fido/jam.JHR", scan::AreaFormat::kJam, scan::AreaStatus::kDamaged, -1, 2},
                  {"missing.SQD", scan::AreaFormat::kNone, scan::AreaStatus::kMissing, 0, 0},
                  {"/fido/netmail/", scan::AreaFormat::kMsg, scan::AreaStatus::kOk, 2, 0}};
  d.days = {{1995, 3, 4, 3}, {1995, 3, 5, 2}};
  d.months = {{1995, 3, 0, 5}};
  // The first and last hours are set, so a shifted or shortened array would be noticed.
  d.hours[0] = 1;
  d.hours[23] = 4;
  d.weekdays[6] = 5;
  d.receivers = {{"All", 4}, {"\xD0\x90", 1}};
  d.subjects = {{"Plans\ttab", 5}};
  d.text_bytes = {{"Anna", 1234}};
  // 10 quoted lines of 40 are 25 percent, given as 250 tenths.
  d.quoters = {{"Anna", 5, 40, 10, 250}};
  d.programs = {{"GoldED+/LNX", 4}};
  d.networks = {{2, 5020, 3}, {1, 123, 1}};
  d.zones = {{2, 3}, {1, 1}};
  return d;
}

// The "@keys" entries list an object's member names in order, which a comparison of values alone
// would not pin down.
TEST(JsonReport, EveryFieldInItsPlaceWithItsValue) {
  if (const auto missing = testing::PythonJsonMissing()) GTEST_SKIP() << *missing;
  const std::string text = JsonReport(Sample());
  ASSERT_EQ(text.back(), '\n');
  EXPECT_EQ(testing::JsonMismatches(text, {
      {"@keys", R"(["format", "program", "version", "board", "period", "totals", "ranking", "writers", "areas",
                  "days", "months", "hours", "weekdays", "receivers", "subjects", "programs", "networks", "zones",
                  "bytes", "quoters"])"},
      {"format", "1"},
      {"program", R"("vuno-dos-de")"},
      {"version", R"("1.0.0")"},
      {"board", R"("2:240/1")"},
      {"period", R"({"from": "1995-03-01T00:00:00", "to": "1995-03-06T09:00:00"})"},
      {"period/@keys", R"(["from", "to"])"},
      {"totals", R"({"areas": 3, "messages": -1, "new": 5, "writers": 2, "area_errors": 2, "undated": 0})"},
      {"totals/@keys", R"(["areas", "messages", "new", "writers", "area_errors", "undated"])"},
      {"ranking", R"([{"rank": 1, "name": "Anna", "messages": 3, "previous_rank": null},
                      {"rank": 2, "name": "<b>\"Bob\" & \\co</b>", "messages": 2, "previous_rank": 1}])"},
      {"ranking/0/@keys", R"(["rank", "name", "messages", "previous_rank"])"},
      {"writers", R"([{"name": "Anna", "messages": 3, "local": true, "lines": 40, "quoted": 10},
                      {"name": "Guest\ufffd", "messages": 2, "local": false, "lines": 7, "quoted": 0}])"},
      {"writers/0/@keys", R"(["name", "messages", "local", "lines", "quoted"])"},
      {"areas", R"([
          {"path": "/fido/net.SQD", "format": "squish", "messages": 4, "new": 3, "status": "ok",
           "writers": [{"name": "Anna", "messages": 2}, {"name": "Guest", "messages": 1}]},
          {"path": "/fido/jam.JHR", "format": "jam", "messages": -1, "new": 2, "status": "damaged", "writers": []},
          {"path": "missing.SQD", "format": null, "messages": 0, "new": 0, "status": "missing", "writers": []},
          {"path": "/fido/netmail/", "format": "msg", "messages": 2, "new": 0, "status": "ok", "writers": []}])"},
      {"areas/0/@keys", R"(["path", "format", "messages", "new", "status", "writers"])"},
      {"areas/0/writers/0/@keys", R"(["name", "messages"])"},
      {"programs", R"([{"program": "GoldED+/LNX", "messages": 4}])"},
      {"networks", R"([{"network": "2:5020", "messages": 3}, {"network": "1:123", "messages": 1}])"},
      {"zones", R"([{"zone": 2, "messages": 3}, {"zone": 1, "messages": 1}])"},
      {"quoters", R"([{"name": "Anna", "messages": 5, "lines": 40, "quoted": 10, "share": 25.0}])"},
      {"quoters/0/@keys", R"(["name", "messages", "lines", "quoted", "share"])"},
      {"days", R"([{"date": "1995-03-04", "messages": 3}, {"date": "1995-03-05", "messages": 2}])"},
      {"months", R"([{"month": "1995-03", "messages": 5}])"},
      {"hours", "[1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,4]"},
      {"weekdays", "[0,0,0,0,0,0,5]"},
      {"receivers", R"([{"name": "All", "messages": 4}, {"name": "\u0410", "messages": 1}])"},
      {"subjects", R"([{"subject": "Plans\ttab", "messages": 5}])"},
      {"bytes", R"([{"name": "Anna", "bytes": 1234}])"},
  }), "");
}

// A default WebReportData has no entries in its lists, yet each key must be there with "[]", so
// that scripts need not test for a missing member.
TEST(JsonReport, UntrustedTextIsEscapedAndEmptyListsStayLists) {
  WebReportData d;
  d.board = std::string("q\"b\\s/\x01\x1F", 8);
  const std::string text = JsonReport(d);
  EXPECT_NE(text.find(R"("board": "q\"b\\s/\u0001\u001f")"), std::string::npos) << text;
  // The hours and weekdays are not named here: they are arrays of fixed length and are written
  // with their zeros.
  for (const char* list : {"ranking", "writers", "areas", "days", "months", "receivers", "subjects", "bytes",
                           "quoters", "programs", "networks", "zones"}) {
    EXPECT_NE(text.find("\"" + std::string(list) + "\": []"), std::string::npos) << list;
  }
  // The skip stands after the plain text searches, so those run even where Python is missing.
  if (const auto missing = testing::PythonJsonMissing()) GTEST_SKIP() << *missing;
  EXPECT_EQ(testing::JsonMismatches(text, {{"board", testing::JsonQuoted(d.board)}}), "");
  // Bytes that are no UTF-8 never make a document that does not parse.
  d.board = "\xFF";
  // 0xFF can begin no UTF-8 sequence, so it alone becomes one U+FFFD.
  EXPECT_EQ(testing::JsonMismatches(JsonReport(d), {{"board", "\"\\ufffd\""}}), "");
}

// The document is put together from parts written one by one: it must be exactly the
// text that a standard writer gives for the whole, whatever the lists hold.
TEST(JsonReport, IsWhatAStandardWriterWritesForTheWholeDocument) {
  if (const auto missing = testing::PythonJsonMissing()) GTEST_SKIP() << *missing;
  WebReportData empty;
  WebReportData hostile = Sample();
  hostile.board = std::string("line\nfeed \"q\" \x01", 15);
  // This subject looks like the document's own layout; its line feeds and quotes must be escaped
  // and not be taken for structure.
  hostile.subjects = {{"{\n  \"x\": [1]\n}", 2}};
  // One document has empty lists and the other filled ones, so the joins between the parts are
  // tried with both.
  for (const WebReportData* d : {&empty, &hostile}) {
    const std::string text = JsonReport(*d);
    // Parsing and writing again must give the same text, which also catches a wrong comma, blank
    // or line feed that a parser would accept.
    EXPECT_EQ(testing::JsonRedumped(text), text);
  }
}

// The layout of the document, byte for byte, as sysops' scripts have read it.
TEST(JsonReport, KeepsItsLayoutByteForByte) {
  // Needs no Python, so the layout is checked wherever the tests run.
  WebReportData d;
  d.program = "vuno";
  d.version = "1.1.0";
  d.board = "vuno";
  d.period_from = "1980-01-01T23:59:58";
  d.period_to = "2026-12-25T10:00:00";
  d.ranking = {{1, "Anna", 3}};
  d.area_lines = {{"a.SQD", scan::AreaFormat::kSquish, scan::AreaStatus::kOk, 4, 3}};
  d.weekdays[0] = 2;
  const std::string text = JsonReport(d);
  // The head stops where the list of hours opens and the tail begins at the weekdays; the 24 zeros
  // between them are not compared here.
  const std::string head =
      "{\n  \"format\": 1,\n  \"program\": \"vuno\",\n  \"version\": \"1.1.0\",\n  \"board\": \"vuno\",\n"
      "  \"period\": {\n    \"from\": \"1980-01-01T23:59:58\",\n    \"to\": \"2026-12-25T10:00:00\"\n  },\n"
      "  \"totals\": {\n    \"areas\": 0,\n    \"messages\": 0,\n    \"new\": 0,\n    \"writers\": 0,\n"
      "    \"area_errors\": 0,\n    \"undated\": 0\n  },\n"
      "  \"ranking\": [\n    {\n      \"rank\": 1,\n      \"name\": \"Anna\",\n      \"messages\": 3,\n"
      "      \"previous_rank\": null\n    }\n  ],\n"
      "  \"writers\": [],\n"
      "  \"areas\": [\n    {\n      \"path\": \"a.SQD\",\n      \"format\": \"squish\",\n      \"messages\": 4,\n"
      "      \"new\": 3,\n      \"status\": \"ok\",\n      \"writers\": []\n    }\n  ],\n"
      "  \"days\": [],\n  \"months\": [],\n  \"hours\": [\n";
  ASSERT_EQ(text.substr(0, head.size()), head);
  const std::string tail =
      "  \"weekdays\": [\n    2,\n    0,\n    0,\n    0,\n    0,\n    0,\n    0\n  ],\n"
      "  \"receivers\": [],\n  \"subjects\": [],\n  \"programs\": [],\n  \"networks\": [],\n  \"zones\": [],\n"
      "  \"bytes\": [],\n  \"quoters\": []\n}\n";
  EXPECT_TRUE(text.ends_with(tail)) << text;
  // "from" must stay in its place with null, leaving the layout around it unchanged.
  d.period_from.reset();  // a last-run time that names no calendar day
  EXPECT_NE(JsonReport(d).find("  \"period\": {\n    \"from\": null,\n    \"to\": \"2026-12-25T10:00:00\"\n  },\n"),
            std::string::npos);
}

}  // namespace
}  // namespace vuno::reports
