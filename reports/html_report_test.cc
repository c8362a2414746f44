/*
 * Checks the finished page as a string, by searching for fragments that must or must not occur and
 * by counting tags. Hostile supplies a small, consistent data set with markup in its names; the
 * escaping and structure tests use it as it stands, and the movement test extends it with the
 * lists it leaves empty. A section with an empty list has no table, so the expected table counts
 * depend on which lists a test fills.
 */
#include "reports/html_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vuno::reports {
namespace {

// Moves on by one character after each hit, so overlapping hits count too: "aa" occurs twice in
// "aaa". The tags searched for here cannot overlap themselves.
size_t Occurrences(const std::string& text, std::string_view part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The "&amp;" case fixes that input is taken as plain text and escaped again, and the last case
// that the two bytes of a UTF-8 letter pass unchanged.
TEST(EscapeHtml, EveryMarkupCharacter) {
  const struct {
    std::string_view text, escaped;
  } kCases[] = {
      {"plain", "plain"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"a & b", "a &amp; b"},
      {"\"quoted\" 'single'", "&quot;quoted&quot; &#39;single&#39;"},
      {"&amp;", "&amp;amp;"},
      {"M\xC3\xBCller", "M\xC3\xBCller"},
  };
  for (const auto& c : kCases) EXPECT_EQ(EscapeHtml(c.text), c.escaped) << c.text;
}

// Puts markup into the names of the board, writers, area, receiver, subject and byte list, each a
// different way to break out of the page. The counts agree with each other: the ranking's 3 and 1
// add up to the 4 new messages. Quoters, programs, networks and zones stay empty on purpose, as
// the table count of ten relies on it.
WebReportData Hostile() {
  WebReportData d;
  d.program = "vuno";
  d.version = "1.0.0";
  d.board = "<i>Board</i> & \"Co\"";
  d.period_from = "1995-03-01T00:00:00";
  d.period_to = "1995-03-06T09:00:00";
  d.newer = 4;
  d.ranking = {{1, "<script>alert(1)</script>", 3}, {2, "a\"b'c&d", 1}};
  d.top_writers = {{"<img src=x onerror=alert(1)>", 3, true}};
  d.area_lines = {{"<area>.SQD", scan::AreaFormat::kSquish, scan::AreaStatus::kOk, 4, 4}};
  d.days = {{1995, 3, 4, 4}};
  d.months = {{1995, 3, 0, 4}};
  d.hours[12] = 4;
  d.weekdays[4] = 4;
  d.receivers = {{"</td></tr></table>", 4}};
  d.subjects = {{"<!-- x -->", 4}};
  d.text_bytes = {{"<style>", 40}};
  return d;
}

TEST(HtmlReport, UntrustedTextNeverBecomesMarkupAndNothingIsFetched) {
  const std::string html = HtmlReport(Hostile(), messages::kCatalogueEn.web);
  // The needles start with a bare "<", so the escaped names, which are still on the page as text,
  // do not match.
  for (const char* markup : {"<script", "<img", "<i>", "</td></tr></table>", "<!-- x", "<area"}) {
    EXPECT_EQ(html.find(markup), std::string::npos) << markup;
  }
  EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(html.find("a&quot;b&#39;c&amp;d"), std::string::npos);
  EXPECT_NE(html.find("<title>Message statistics of &lt;i&gt;Board&lt;/i&gt; &amp; &quot;Co&quot;</title>"),
            std::string::npos);
  // These are looked for in the whole page, style included. The hostile image name does not trip
  // the first one, because its src has no quote after the equals sign.
  for (const char* outside : {"src=\"", "href=\"", "url(", "@import", "<link", "<iframe", "<object", "<embed"}) {
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  }
  EXPECT_EQ(Occurrences(html, "<style>"), 1u);  // the page's own
  EXPECT_NE(html.find("&lt;style&gt;"), std::string::npos);
}

TEST(HtmlReport, SemanticPageWithATableForEveryChart) {
  const std::string html = HtmlReport(Hostile(), messages::kCatalogueEn.web);
  // rfind with position 0 can match only at the very start, so this tests a prefix without
  // searching the page.
  EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html lang=\"en\">", 0), 0u);
  EXPECT_NE(html.find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"), std::string::npos);
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(html.find("prefers-color-scheme:dark"), std::string::npos);
  EXPECT_EQ(Occurrences(html, "<h1>"), 1u);
  const size_t tables = Occurrences(html, "<table");
  // The four sections whose lists Hostile leaves empty write a "none" line instead of a table and
  // do not count.
  EXPECT_EQ(tables, 10u);  // ranking, 4 charts, writers, receivers, subjects, bytes, areas
  EXPECT_EQ(Occurrences(html, "<caption>"), tables);
  EXPECT_EQ(Occurrences(html, "<thead>"), tables);
  const size_t charts = Occurrences(html, "<svg");
  EXPECT_EQ(charts, 4u);
  EXPECT_EQ(Occurrences(html, "role=\"img\" aria-labelledby=\""), charts);
  for (const char* id : {"days-table", "months-table", "hours-table", "weekdays-table"}) {
    EXPECT_NE(html.find(std::string("<table id=\"") + id + "\">"), std::string::npos) << id;
  }
  EXPECT_NE(html.find(">Thu </text>"), std::string::npos);
  EXPECT_NE(html.find(">23</th>"), std::string::npos);  // every hour has its row
  EXPECT_NE(html.find("<td class=\"share\">"), std::string::npos);
  // Share computes (3 * 1000 + 2) / 4 = 750 tenths for the first line of the ranking.
  EXPECT_NE(html.find("75.0%"), std::string::npos);  // 3 of the 4 new messages
}

// Apart from the program's name everything keeps its default, so each list is empty and there is
// no start of the period. The page must still be whole, with "none" lines in place of tables and
// charts.
TEST(HtmlReport, GermanTextsInUtf8AndAnEmptyRun) {
  WebReportData d;
  d.program = "vuno-de";
  const std::string html = HtmlReport(d, messages::kCatalogueDe.web);
  EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html lang=\"de\">", 0), 0u);
  // The catalogue holds these letters as single bytes of code page 437, so finding two bytes for
  // each shows that the conversion ran. A hex escape takes in every hex digit after it; it ends
  // here because "i" is none.
  EXPECT_NE(html.find("Die 50 flei\xC3\x9Figsten Schreiber aller Systeme"), std::string::npos);
  EXPECT_NE(html.find("Die 20 h\xC3\xA4ufigsten Empf\xC3\xA4nger"), std::string::npos);
  EXPECT_NE(html.find("Kein lokaler Schreiber in diesem Zeitraum."), std::string::npos);
  EXPECT_EQ(html.find("<svg"), std::string::npos);
  EXPECT_EQ(html.find("<table"), std::string::npos);
}

// Each place shows how it moved in text ("+2", "-1", "new", nothing), so the page
// reads the same without colour and in a text browser; the new lists carry their
// headings and captions in the page's language.
TEST(HtmlReport, MovementAndTheTextsListsInBothLanguages) {
  WebReportData d = Hostile();
  // Without this flag the ranking has no column for the change, and the cells checked below would
  // be absent.
  d.previous_ranking_known = true;
  // The last value is the previous place: 3 to 1 gives "+2", 2 to 2 an empty cell, 2 to 3 "-1",
  // and no previous place "new".
  d.ranking = {{1, "Up", 5, 3}, {2, "Same", 4, 2}, {3, "Down", 3, 2}, {4, "Fresh", 1, std::nullopt}};
  // 15 quoted lines of 40 are 37.5 per cent, handed over as 375 tenths.
  d.quoters = {{"Quinn", 5, 40, 15, 375}};
  d.programs = {{"GoldED+/LNX", 4}};
  d.networks = {{2, 5020, 3}};
  d.zones = {{2, 3}};
  // The second name is markup again, to check that names joined into one cell are escaped too.
  d.area_lines[0].writers = {{"Anna", 3}, {"<b>", 1}};
  for (const bool german : {false, true}) {
    const std::string html = HtmlReport(d, german ? messages::kCatalogueDe.web : messages::kCatalogueEn.web);
    EXPECT_NE(html.find("<td class=\"n move up\">+2</td>"), std::string::npos);
    EXPECT_NE(html.find("<td class=\"n move\"></td>"), std::string::npos);
    EXPECT_NE(html.find("<td class=\"n move down\">-1</td>"), std::string::npos);
    EXPECT_NE(html.find(german ? "<td class=\"n move new\">neu</td>" : "<td class=\"n move new\">new</td>"),
              std::string::npos);
    // The decimal mark follows the language only in the text; the CSS width of the bar beside it
    // keeps the point in German as well.
    EXPECT_NE(html.find(german ? "37,5%" : "37.5%"), std::string::npos);
    EXPECT_NE(html.find(">2:5020</td>"), std::string::npos);
    EXPECT_NE(html.find("Anna (3), &lt;b&gt; (1)"), std::string::npos);
    // Both arms are written out as vectors because two bare brace lists cannot stand in a
    // conditional expression. The chosen vector lives until the loop ends.
    for (const char* heading : german ? std::vector<const char*>{"Die 20 Schreiber, die am meisten zitieren", "Programme",
                                                                  "Die 20 aktivsten Netze", "Nachrichten je Zone",
                                                                  "Flei\xC3\x9Figste Schreiber", "Ver\xC3\xA4nderung"}
                                      : std::vector<const char*>{"The 20 writers who quote most", "programs",
                                                                  "The 20 busiest nets", "Messages per zone",
                                                                  "Busiest writers", "Change"}) {
      EXPECT_NE(html.find(heading), std::string::npos) << heading;
    }
    // The ten tables of the plain Hostile data plus the four lists filled above.
    EXPECT_EQ(Occurrences(html, "<table"), 14u);  // and the quoters, programs, nets and zones
    EXPECT_EQ(Occurrences(html, "<caption>"), 14u);
  }
}

}  // namespace
}  // namespace vuno::reports
