/*
 * Parses one small page and checks, through FindId, FindAll and TableRows, that attributes,
 * character references, comments, style text, void elements and table cells come out as the
 * browser meant them.
 */
#include "testing/html_dom.h"

#include <gtest/gtest.h>

namespace vuno::testing {
namespace {

TEST(HtmlDom, ElementsTextAndTables) {
  const auto doc = ParseHtml(
      "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><style>td > b {}</style></head>"
      "<body><!-- note --><p id=\"a\" class='x'>1 &lt; 2 &amp;&amp; &quot;q&quot; &#39;&#x41;&nbsp;</p>"
      "<table id=\"t\"><thead><tr><th>Name</th><th>N</th></tr></thead>"
      "<tbody><tr><td> Anna </td><td>3</td></tr><tr><td>&lt;script&gt;</td><td>1</td></tr></tbody></table>"
      "<svg><line x1=\"0\"/><text>Mon</text></svg><br></body></html>");
  const HtmlNode* p = doc->FindId("a");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->tag, "p");
  EXPECT_EQ(p->attributes.at("class"), "x");
  // &nbsp; becomes U+00A0, the two UTF-8 bytes C2 A0; &#39; and &#x41; cover the decimal and
  // hexadecimal forms.
  EXPECT_EQ(p->TextContent(), "1 < 2 && \"q\" 'A\xC2\xA0");
  const HtmlNode* table = doc->FindId("t");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(TableRows(*table),
            (std::vector<std::vector<std::string>>{{"Name", "N"}, {"Anna", "3"}, {"<script>", "1"}}));
  EXPECT_EQ(doc->FindAll("meta").size(), 1u);
  EXPECT_EQ(doc->FindAll("html")[0]->attributes.at("lang"), "en");
  EXPECT_EQ(doc->FindAll("style")[0]->TextContent(), "td > b {}");
  ASSERT_EQ(doc->FindAll("text").size(), 1u);
  EXPECT_EQ(doc->FindAll("text")[0]->TextContent(), "Mon");
  // The cell holding &lt;script&gt; must stay text and not turn into an element.
  EXPECT_TRUE(doc->FindAll("script").empty());
}

}  // namespace
}  // namespace vuno::testing
