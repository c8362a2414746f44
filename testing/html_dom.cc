/*
 * Turns HTML text into a tree of nodes in one forward pass and answers queries on that tree.
 * ParseHtml keeps a stack of open elements: text and new elements become children of the innermost
 * one, and a matching end tag shortens the stack. Names are stored in lower case, and character
 * references are resolved except inside style and script. FindId and FindAll hand out plain
 * pointers into the tree, so it must outlive their results.
 */
#include "testing/html_dom.h"

#include <cstdint>

namespace vuno::testing {

namespace {

// These elements have no end tag; left open, they would take everything after them as their
// children.
bool IsVoid(std::string_view tag) {
  for (std::string_view v : {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source",
                             "track", "wbr"}) {
    if (tag == v) return true;
  }
  return false;
}

// The thresholds pick the shortest encoding. 0xA0 takes the two-byte branch, where 0xC0 | 2 and
// 0x80 | 0x20 give C2 A0.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string Decode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out.push_back(text[i]);
      continue;
    }
    const size_t end = text.find(';', i);
    // At most 11 characters may stand between '&' and ';'. Otherwise the '&' is plain text and
    // scanning goes on right behind it.
    if (end == std::string_view::npos || end - i > 12) {
      out.push_back('&');
      continue;
    }
    const std::string_view name = text.substr(i + 1, end - i - 1);
    if (name == "amp") {
      out.push_back('&');
    } else if (name == "lt") {
      out.push_back('<');
    } else if (name == "gt") {
      out.push_back('>');
    } else if (name == "quot") {
      out.push_back('"');
    } else if (name == "apos") {
      out.push_back('\'');
    } else if (name == "nbsp") {
      AppendUtf8(out, 0xA0);
    } else if (!name.empty() && name[0] == '#') {
      const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
      // For "&#x2014;" the digits "2014" are read in base 16 and come out as E2 80 94.
      AppendUtf8(out, static_cast<uint32_t>(std::stoul(std::string(name.substr(hex ? 2 : 1)), nullptr, hex ? 16 : 10)));
    } else {
      out.push_back('&');
      continue;
    }
    // The loop's increment then steps over the ';'. An unknown name never gets here, so "&foo;"
    // comes out unchanged.
    i = end;
  }
  return out;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Only ASCII whitespace counts, so Trim keeps a no-break space decoded from "&nbsp;".
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string Trim(const std::string& text) {
  size_t a = 0, b = text.size();
  while (a < b && IsSpace(text[a])) ++a;
  while (b > a && IsSpace(text[b - 1])) --b;
  return text.substr(a, b - a);
}

// Reads the attributes of a start tag from `at`, up to its '>'; returns the position
// after it and whether the tag closed itself ("/>").
size_t ReadAttributes(std::string_view html, size_t at, HtmlNode& node, bool& self_closing) {
  self_closing = false;
  while (at < html.size()) {
    while (at < html.size() && IsSpace(html[at])) ++at;
    if (at >= html.size()) break;
    if (html[at] == '>') return at + 1;
    if (html[at] == '/') {
      self_closing = true;
      ++at;
      continue;
    }
    const size_t name_start = at;
    while (at < html.size() && !IsSpace(html[at]) && html[at] != '=' && html[at] != '>' && html[at] != '/') ++at;
    const std::string name = Lower(html.substr(name_start, at - name_start));
    std::string value;
    if (at < html.size() && html[at] == '=') {
      ++at;
      if (at < html.size() && (html[at] == '"' || html[at] == '\'')) {
        const char quote = html[at++];
        const size_t end = html.find(quote, at);
        // Without a closing quote `end` is npos, and substr then takes all the rest as the value.
        value = Decode(html.substr(at, end - at));
        at = end == std::string_view::npos ? html.size() : end + 1;
      } else {
        // A '/' does not end an unquoted value, so href=a/b stays whole.
        const size_t start = at;
        while (at < html.size() && !IsSpace(html[at]) && html[at] != '>') ++at;
        value = Decode(html.substr(start, at - start));
      }
    }
    // An attribute without '=' is stored with an empty value, so its presence can still be seen.
    node.attributes[name] = value;
  }
  return at;
}

// A node is taken before its children, which gives document order; the starting node itself can
// match too.
void Collect(const HtmlNode& node, std::string_view tag, std::vector<const HtmlNode*>& found) {
  if (node.tag == tag) found.push_back(&node);
  for (const auto& child : node.children) Collect(*child, tag, found);
}

}  // namespace

std::string HtmlNode::TextContent() const {
  // An empty tag marks a text node; an element's text is that of its descendants joined in order.
  if (tag.empty()) return text;
  std::string all;
  for (const auto& child : children) all += child->TextContent();
  return all;
}

const HtmlNode* HtmlNode::FindId(std::string_view id) const {
  const auto it = attributes.find("id");
  if (it != attributes.end() && it->second == id) return this;
  for (const auto& child : children) {
    if (const HtmlNode* found = child->FindId(id)) return found;
  }
  return nullptr;
}

std::vector<const HtmlNode*> HtmlNode::FindAll(std::string_view tag) const {
  std::vector<const HtmlNode*> found;
  Collect(*this, tag, found);
  return found;
}

std::unique_ptr<HtmlNode> ParseHtml(std::string_view html) {
  auto root = std::make_unique<HtmlNode>();
  // The root needs a tag that is not empty, or TextContent would take it for a text node.
  root->tag = "#document";
  std::vector<HtmlNode*> open = {root.get()};
  size_t at = 0;
  while (at < html.size()) {
    if (html[at] != '<') {
      const size_t end = std::min(html.find('<', at), html.size());
      auto text = std::make_unique<HtmlNode>();
      text->text = Decode(html.substr(at, end - at));
      open.back()->children.push_back(std::move(text));
      at = end;
      continue;
    }
    // This test must precede the one for "<!", which would end a comment at the first '>' inside
    // it.
    if (html.substr(at, 4) == "<!--") {
      const size_t end = html.find("-->", at);
      at = end == std::string_view::npos ? html.size() : end + 3;
      continue;
    }
    if (html.substr(at, 2) == "<!") {
      at = std::min(html.find('>', at), html.size() - 1) + 1;
      continue;
    }
    if (html.substr(at, 2) == "</") {
      const size_t end = std::min(html.find('>', at), html.size() - 1);
      const std::string tag = Lower(html.substr(at + 2, end - at - 2));
      // Searches from the innermost element outwards and stops short of the root, so an unmatched
      // end tag changes nothing. With table, tr and td open, "</table>" matches at k = 1 and
      // closes all three.
      for (size_t k = open.size(); k-- > 1;) {
        if (open[k]->tag == tag) {
          open.resize(k);
          break;
        }
      }
      at = end + 1;
      continue;
    }
    size_t name_end = at + 1;
    while (name_end < html.size() && !IsSpace(html[name_end]) && html[name_end] != '>' && html[name_end] != '/') {
      ++name_end;
    }
    auto element = std::make_unique<HtmlNode>();
    element->tag = Lower(html.substr(at + 1, name_end - at - 1));
    bool self_closing = false;
    at = ReadAttributes(html, name_end, *element, self_closing);
    // The node stays at the same address when its unique_ptr moves, so this pointer and those in
    // `open` remain valid as child lists grow.
    HtmlNode* raw = element.get();
    open.back()->children.push_back(std::move(element));
    if (raw->tag == "style" || raw->tag == "script") {
      // The content is kept verbatim, so a '<' in a script starts no element. The end tag is
      // consumed here too, which is why the element never joins `open`.
      const std::string close = "</" + raw->tag;
      const size_t end = std::min(html.find(close, at), html.size());
      auto text = std::make_unique<HtmlNode>();
      text->text = std::string(html.substr(at, end - at));
      raw->children.push_back(std::move(text));
      at = std::min(html.find('>', end), html.size() - 1) + 1;
      continue;
    }
    if (!self_closing && !IsVoid(raw->tag)) open.push_back(raw);
  }
  return root;
}

std::vector<std::vector<std::string>> TableRows(const HtmlNode& table) {
  std::vector<std::vector<std::string>> rows;
  // Rows are found at any depth, so those inside thead or tbody count, as do those of a nested
  // table. Cells are only a row's direct children.
  for (const HtmlNode* row : table.FindAll("tr")) {
    std::vector<std::string> cells;
    for (const auto& child : row->children) {
      if (child->tag == "td" || child->tag == "th") cells.push_back(Trim(child->TextContent()));
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

}  // namespace vuno::testing
