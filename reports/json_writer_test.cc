/*
 * Checks the JSON writer at two levels: the escaping of single strings by AppendJsonString, and
 * the layout that JsonWriter gives to nested members and elements. Expected texts are written out
 * by hand, so most checks need no parser; one test also lets Python read a string back and is
 * skipped without it.
 */
#include "reports/json_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "testing/python_json.h"

namespace vuno::reports {
namespace {

std::string Quoted(std::string_view text) {
  std::string out;
  AppendJsonString(out, text);
  return out;
}

TEST(JsonString, EscapesWhatJsonRequiresAndKeepsTheRest) {
  for (int c = 0; c < 0x20; ++c) {
    std::string expected;
    switch (c) {
      case '\b': expected = "\\b"; break;
      case '\f': expected = "\\f"; break;
      case '\n': expected = "\\n"; break;
      case '\r': expected = "\\r"; break;
      case '\t': expected = "\\t"; break;
      default: {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", c);
        expected = escape;
      }
    }
    // The string is built with a length of 1, so that the NUL byte is tested too and does not end
    // the text.
    EXPECT_EQ(Quoted(std::string(1, static_cast<char>(c))), "\"" + expected + "\"") << c;
  }
  // A surrogate gives three U+FFFD: after 0xED the second byte may be at most 0x9F, so 0xA0 does
  // not fit and each of the three bytes is replaced alone. In E2 82 both bytes fit, so the cut
  // sequence gives only one. "a\x80" and "b" are separate literals because b would be read as
  // another hex digit.
  const struct {
    std::string text, json;
  } kCases[] = {
      {"", "\"\""},
      {"\x7F", "\"\x7F\""},                              // DEL is no control character to JSON
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\b\\\\", "\"a\\\\b\\\\\\\\\""},
      {"/slash/", "\"/slash/\""},
      {"\xEF\xBF\xBD", "\"\xEF\xBF\xBD\""},              // U+FFFD itself
      {"\xF0\x9F\x98\x80 4 bytes", "\"\xF0\x9F\x98\x80 4 bytes\""},
      {"M\xC3\xBCller \xD0\x90 \xE2\x82\xAC", "\"M\xC3\xBCller \xD0\x90 \xE2\x82\xAC\""},
      {"\xF4\x8F\xBF\xBF", "\"\xF4\x8F\xBF\xBF\""},      // the last code point
      // Bytes of no UTF-8 sequence: each lead byte with the continuations that fitted
      // it becomes one U+FFFD.
      {"\xFF", "\"\xEF\xBF\xBD\""},
      {"a\x80" "b", "\"a\xEF\xBF\xBD" "b\""},
      {"\xC3", "\"\xEF\xBF\xBD\""},
      {"\xE2\x82", "\"\xEF\xBF\xBD\""},
      {"\xE2\x82x", "\"\xEF\xBF\xBDx\""},
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},      // overlong
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // a surrogate
      {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // past U+10FFFF
      {std::string("nul\0in", 6), "\"nul\\u0000in\""},
  };
  for (const auto& c : kCases) EXPECT_EQ(Quoted(c.text), c.json) << c.text;
}

// What a standard parser reads back is the text itself, for every byte value in every
// place a text can hold it.
TEST(JsonString, AStandardParserReadsTheTextBack) {
  if (const auto missing = testing::PythonJsonMissing()) GTEST_SKIP() << *missing;
  std::string all;
  for (int c = 0; c < 0x80; ++c) all.push_back(static_cast<char>(c));
  // Adds valid sequences of three, four and two bytes to the ASCII characters.
  all += "\xEF\xBF\xBD\xF0\x9F\x98\x80\xC3\xA4";
  std::string members;
  JsonWriter(members).Key("all").String(all).Key("empty").String("");
  // The writer leaves out the outer braces, so they are added here as JsonDocument does.
  const std::string document = "{\n" + members + "\n}\n";
  EXPECT_EQ(testing::JsonMismatches(document, {{"all", testing::JsonQuoted(all)}, {"empty", "\"\""}}), "");
}

TEST(JsonWriter, LaysOutMembersAndElementsAsTheDocumentsAlwaysWere) {
  std::string out;
  JsonWriter json(out);
  json.Key("n").Int(-3).Key("u").UInt(std::numeric_limits<uint64_t>::max());
  json.Key("empty").BeginArray().EndArray().Key("none").BeginObject().EndObject();
  json.Key("list").BeginArray().UInt(1).BeginObject().Key("a").Null().Key("b").Bool(true);
  json.Key("c").BeginArray().Bool(false).EndArray().EndObject().EndArray();
  // 5 needs a zero before the point, 1000 keeps its ".0", and -15 has its sign written apart from
  // its digits.
  json.Key("share").BeginArray().Tenths(0).Tenths(5).Tenths(505).Tenths(1000).Tenths(-15).EndArray();
  EXPECT_EQ(out,
            "  \"n\": -3,\n"
            "  \"u\": 18446744073709551615,\n"
            "  \"empty\": [],\n"
            "  \"none\": {},\n"
            "  \"list\": [\n"
            "    1,\n"
            "    {\n"
            "      \"a\": null,\n"
            "      \"b\": true,\n"
            "      \"c\": [\n"
            "        false\n"
            "      ]\n"
            "    }\n"
            "  ],\n"
            "  \"share\": [\n"
            "    0.0,\n"
            "    0.5,\n"
            "    50.5,\n"
            "    100.0,\n"
            "    -1.5\n"
            "  ]");
  // A part written into a string that already holds members goes on after a comma.
  std::string more = "  \"x\": 1";
  // The new writer sees only that the string is not empty, and that decides the comma. The
  // smallest int64_t has no positive counterpart, so it tries the edge of the number output.
  JsonWriter(more).Key("y").Int(std::numeric_limits<int64_t>::min());
  EXPECT_EQ(more, "  \"x\": 1,\n  \"y\": -9223372036854775808");
}

}  // namespace
}  // namespace vuno::reports
