// HtmlDom: a small reader of the HTML that a browser serialises (its --dump-dom), for
// tests that check what a page shows: elements with their attributes and children,
// text with its character references decoded. It trusts the browser's well-formed
// output and is no general HTML parser.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vuno::testing {

struct HtmlNode {
  std::string tag;   // lower case; empty for a text node
  std::map<std::string, std::string> attributes;
  std::string text;  // of a text node, decoded
  std::vector<std::unique_ptr<HtmlNode>> children;

  // The decoded text of this node and everything in it, in order.
  std::string TextContent() const;
  // This node or the first node in it with the attribute id="`id`"; null if none.
  const HtmlNode* FindId(std::string_view id) const;
  // Every element in it (itself included) with the tag, in document order.
  std::vector<const HtmlNode*> FindAll(std::string_view tag) const;
};

// The document as one root node (tag "#document").
std::unique_ptr<HtmlNode> ParseHtml(std::string_view html);

// The rows of a table: each row's cells (th and td), as their text with white space
// at both ends removed, for the rows in its thead and tbody.
std::vector<std::vector<std::string>> TableRows(const HtmlNode& table);

}  // namespace vuno::testing
