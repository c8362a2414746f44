/*
 * Holds the reading of message texts to known line counts, quote counts, program names and origin
 * nets. Tables of small messages go through both ReadTextFacts and ReadTextFactsNarrow, so the
 * wide and the 16-byte scans must give the same answers; on a processor without AVX2 the two calls
 * run the same code. Random texts have no expected values written down: their counts are checked
 * against a plain reader that takes one line at a time and shares no code with the scan. The
 * address parser has a table of its own.
 */
#include "scan/message_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace vuno::scan {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

// The facts hold the program name and the net by value, so they stay good after a temporary `text`
// is gone.
TextFacts OfText(const std::string& text) { return ReadTextFacts({.text = text}); }

std::string Repeat(const std::string& unit, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += unit;
  return text;
}

TEST(TextFacts, WrittenAndQuotedLines) {
  // 75 bytes a piece: the lines and the NUL fall anywhere in the 64-byte blocks.
  const std::string piece = "> q\r" + std::string(70, 'x') + "\r";
  // Four pieces are 300 bytes, and the NUL at 200 falls among the x's of the third piece (bytes
  // 150 to 224), in the fourth block of 64. Two whole pieces give four lines; the third gives its
  // "> q" and a line ended by the NUL instead of a CR: 6 lines, 3 of them quoted.
  std::string cut_short = Repeat(piece, 4);
  cut_short[200] = '\0';
  const struct {
    const char* what;
    // A std::string made from an "..."s literal keeps its NULs and the bytes after them. A bare
    // literal would be cut at its first NUL, and the cases about NULs would check nothing.
    std::string text;
    uint32_t lines, quoted;
  } kCases[] = {
      {"plain lines", "Hello\rWorld\r", 2, 0},
      {"an empty line counts", "a\r\rb\r", 3, 0},
      {"a text without CR is one line", "just this", 1, 0},
      {"no text", "", 0, 0},
      {"a mark at the start", "> quoted\rmine\r", 2, 1},
      {"initials before the mark", " AB> quoted\r", 1, 1},
      {"the mark as the 6th byte", "abcde> x\r", 1, 1},
      {"the mark as the 7th byte", "abcdef> y\r", 1, 0},
      {"x > y at column 7", "x     > y\r", 1, 0},
      {"a '<' before the mark", "<a> >\r", 1, 0},
      {"a '<' after the mark", "> <a>\r", 1, 1},
      {"LF after CR is passed over", "> a\r\n> b\r\nc\r\n", 3, 2},
      {"LFs alone make no line", "a\r\n\n\n", 1, 0},
      {"an LF inside the first bytes", "x\n> a\r", 1, 1},
      {"0x8D is an ordinary byte", "a\x8D" "b\r", 1, 0},
      {"NUL padding is no text", "one\r\0\0\0"s, 1, 0},
      {"text after a NUL is no text", "one\r\0two\rthree\r"s, 1, 0},
      {"control lines", "\x01PID: X 1\rmine\r\x01" "CHRS: CP437 2\r", 1, 0},
      {"SEEN-BY lines", "mine\rSEEN-BY: 5020/1 2\rSEEN-BY:no blank\r", 2, 0},
      {"from the tear line on", "mine\r---\rafter\r> quoted after\r", 1, 0},
      {"a tear line with a program", "mine\r--- Ed 1.0\rafter\r", 1, 0},
      {"dashes that are no tear line", "----\r---x\r", 2, 0},
      {"from the origin line on", "> q\r * Origin: Board (2:5020/1)\rSEEN-BY: 1/1\r\x01PATH: 1/1\r", 1, 1},
      {"an origin line with other leading bytes", " + Origin: x (1:2/3)\r", 1, 0},
      {"a long text", Repeat(piece, 10), 20, 10},
      {"a long text cut short by a NUL", cut_short, 6, 3},
      {"a long line without CR", std::string(300, 'y'), 1, 0},
  };
  for (const auto& c : kCases) {
    const TextFacts facts = OfText(c.text);
    EXPECT_EQ(facts.lines, c.lines) << c.what;
    EXPECT_EQ(facts.quoted, c.quoted) << c.what;
    const TextFacts narrow = ReadTextFactsNarrow({.text = c.text});
    EXPECT_EQ(narrow.lines, c.lines) << c.what << " (16-byte compares)";
    EXPECT_EQ(narrow.quoted, c.quoted) << c.what << " (16-byte compares)";
  }
}

// The line rules read the plain way, one line at a time, for texts the scan counts
// many lines of at once.
std::pair<uint32_t, uint32_t> LinesReadOneByOne(std::string text) {
  text = text.substr(0, text.find('\0'));
  uint32_t lines = 0;
  uint32_t quoted = 0;
  bool tail = false;
  size_t begin = 0;
  // A CR ends a line and does not separate two, so a text ending in CR leaves no empty line behind
  // it: "a\r\rb\r" gives "a", "" and "b", three lines.
  while (begin < text.size()) {
    const size_t cr = text.find('\r', begin);
    std::string line = text.substr(begin, cr == std::string::npos ? std::string::npos : cr - begin);
    begin = cr == std::string::npos ? text.size() : cr + 1;
    // This comes before the test for an empty rest: the LFs left of "a\r\n\n" have no CR and make
    // no line, while in "a\r\n\r" a CR ends the second line, which counts though it is empty.
    line.erase(0, line.find_first_not_of('\n') == std::string::npos ? line.size() : line.find_first_not_of('\n'));
    if (cr == std::string::npos && line.empty()) break;  // LFs after the last CR
    std::string bytes;  // without its LFs
    for (const char c : line) {
      if (c != '\n') bytes += c;
    }
    // The head is taken from the bytes without LFs, so an LF inside a mark does not hide it.
    // Twelve bytes hold the longest mark, " * Origin: " with its 11.
    const std::string head = bytes.substr(0, 12);
    if (head.starts_with('\x01')) continue;
    // The bare tear line is compared with all the bytes of the line, as "----" and "---x" begin
    // the same way but are written lines.
    if (head.starts_with("--- ") || bytes == "---" || head.starts_with(" * Origin: ")) {
      tail = true;
      continue;
    }
    if (tail || head.starts_with("SEEN-BY: ")) continue;
    ++lines;
    // Whichever of '<' and '>' comes first in the six bytes decides: " AB> q" has '>' at index 3
    // and is quoted, "<a> >" meets '<' first and is not, and the '>' of "abcdef> y" at index 6 is
    // out of reach.
    const size_t mark = head.substr(0, 6).find_first_of("<>");
    if (mark != std::string::npos && head[mark] == '>') ++quoted;
  }
  return {lines, quoted};
}

TEST(TextFacts, LinesAgreeWithTheRulesReadLineByLine) {
  // Lines of every kind and length, so that each kind begins, ends and has its first
  // bytes on every side of the scan's 64-byte blocks, alone and in runs of plain lines.
  const std::string kLines[] = {
      "plain words of a line",
      "",
      "> quoted",
      " AB> quoted with initials",
      "abcdef> no quote",
      "<a> > no quote",
      "Sentence beginning with S",
      "SEEN-BY: 5020/1",
      "-dash",
      "---",
      "--- Tosser 1.0",
      " * Origin: Board (2:5020/1)",
      " indented",
      "\x01PATH: 1/1",
      "\n> after an LF",
      "x\n> LF inside the head",
      "line\nwith an LF late in it, far from its head",
      std::string(150, 'w'),
      std::string(61, 'v') + ">" + std::string(20, 'v'),
      // The marks' bytes with the high bit set are ordinary bytes.
      "\xD3" "EEN-BY: 1/1",
      "\xBE not quoted",
      "\xAD\xAD\xAD not a tear line",
      "\x81\x8A\x8D\xA0\x80 high bytes",
  };
  // The fixed seed gives the same texts on every run, so the round number in a failure message is
  // enough to find its text again.
  std::mt19937 random(2026);
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    const size_t count = 1 + random() % 40;
    for (size_t i = 0; i < count; ++i) {
      // Mostly plain lines of any length, the others now and then.
      text += random() % 3 != 0 ? std::string(random() % 90, 'p') : kLines[random() % std::size(kLines)];
      // Only the last line can lack its CR, about one time in eight; any other without one would
      // run into the line after it.
      if (random() % 8 != 0 || i + 1 < count) text += '\r';
      if (random() % 16 == 0) text += '\n';
    }
    // The + 1 lets the NUL also land behind the last byte, and keeps the divisor above zero when
    // the text is empty.
    if (random() % 10 == 0) text.insert(random() % (text.size() + 1), 1, '\0');
    // The padding can carry a short text past 64 bytes, so that its end is met in a whole block
    // and not only in the shorter rest.
    if (random() % 10 == 0) text.append(random() % 100, '\0');
    const auto [lines, quoted] = LinesReadOneByOne(text);
    const TextFacts wide = OfText(text);
    const TextFacts narrow = ReadTextFactsNarrow({.text = text});
    ASSERT_EQ(wide.lines, lines) << "round " << round;
    ASSERT_EQ(wide.quoted, quoted) << "round " << round;
    ASSERT_EQ(narrow.lines, lines) << "round " << round << " (16-byte compares)";
    ASSERT_EQ(narrow.quoted, quoted) << "round " << round << " (16-byte compares)";
  }
}

TEST(TextFacts, Programs) {
  // MessageText holds views, so the strings built here need names that outlive the table.
  const std::string long_pid = "\x01PID: " + std::string(50, 'P') + " 1";
  // The LF takes no room in the name: 20 P's and the first 20 of the 30 Q's make up kProgramBytes.
  const std::string long_pid_with_lf = "\x01PID: " + std::string(20, 'P') + "\n" + std::string(30, 'Q');
  const struct {
    const char* what;
    MessageText message;
    std::string program;
  } kCases[] = {
      {"PID in the control information", {.control = "\x01MSGID: 2:5020/1 1\x01PID: GoldED+/LNX 1.1.5"}, "GoldED+/LNX"},
      {"PID with the stored NUL", {.control = "\x01PID: Ed 2\0"sv}, "Ed"},
      {"PID in the text", {.text = "\x01PID: TextEd 3\rhi\r"}, "TextEd"},
      {"tear line", {.text = "hi\r--- Tosser/2 1.0\r * Origin: x (1:1/1)\r"}, "Tosser/2"},
      {"the last tear line", {.text = "hi\r--- First\r--- Second 2\r"}, "Second"},
      {"PID before the tear line", {.control = "\x01PID: Ed 2", .text = "hi\r--- Tosser\r"}, "Ed"},
      {"the first PID", {.control = "\x01PID: One\x01PID: Two"}, "One"},
      {"JAM's PID subfield", {.control = "", .text = "--- Tear\r", .pid = "JamEd 1.0"}, "JamEd"},
      {"a bare tear line", {.text = "hi\r---\r"}, ""},
      {"neither", {.text = "hi\r"}, ""},
      {"an empty PID falls back to the tear line", {.control = "\x01PID: ", .text = "--- Tear\r"}, "Tear"},
      {"long names are cut", {.control = long_pid}, std::string(kProgramBytes, 'P')},
      {"LFs in and before the name are passed over", {.control = "\x01PID: \n Gold\nED\n 1"}, "GoldED"},
      {"a tab is no blank", {.control = "\x01PID: Tab\tEnd 1"}, "Tab\tEnd"},
      {"nor in a tear line", {.text = "--- Tear\tX 2\r"}, "Tear\tX"},
      {"a long name with LFs is cut after 40 bytes of its own",
       {.control = long_pid_with_lf},
       std::string(20, 'P') + std::string(20, 'Q')},
  };
  for (const auto& c : kCases) {
    // Program() is a view into the temporary facts, which live until the comparison is done; a
    // view kept beyond this statement would dangle.
    EXPECT_EQ(ReadTextFacts(c.message).Program(), c.program) << c.what;
    EXPECT_EQ(ReadTextFactsNarrow(c.message).Program(), c.program) << c.what << " (16-byte compares)";
  }
}

// A MSGID decides even when no address can be read from it, so the garbage one gives none despite
// a good origin line. Parentheses are tried from the right: "(mirror)" is no address, "(2:5020/1)"
// is, and "(+7 495)" is not reached.
TEST(TextFacts, OriginAddresses) {
  const std::optional<NetAddress> none;
  const struct {
    const char* what;
    MessageText message;
    std::optional<NetAddress> net;
  } kCases[] = {
      {"MSGID", {.control = "\x01MSGID: 2:5020/1.3 4f903477"}, NetAddress{2, 5020}},
      {"MSGID with a domain", {.control = "\x01MSGID: 2:5020/1@fidonet 4f903477"}, NetAddress{2, 5020}},
      {"MSGID in the text", {.text = "\x01MSGID: 1:2/3 1\rhi\r"}, NetAddress{1, 2}},
      {"MSGID before the origin line",
       {.control = "\x01MSGID: 1:2/3 1", .text = " * Origin: x (2:5020/1)\r"}, NetAddress{1, 2}},
      {"origin line", {.text = "hi\r * Origin: Board (2:5020/1.0)\r"}, NetAddress{2, 5020}},
      {"origin line with several parentheses",
       {.text = " * Origin: My (cool) BBS (+7 495) (2:5020/1) (mirror)\r"}, NetAddress{2, 5020}},
      {"origin line with a domain", {.text = " * Origin: B (21:1/100@fsxnet)\r"}, NetAddress{21, 1}},
      {"the last origin line", {.text = " * Origin: old (1:1/1)\r * Origin: new (3:3/3)\r"}, NetAddress{3, 3}},
      {"JAM MSGID subfield", {.msgid = "2:5020/1 12345678", .origin_address = "1:1/1"}, NetAddress{2, 5020}},
      {"JAM OADDRESS", {.text = " * Origin: x (3:3/3)\r", .origin_address = "2:5030/7.1"}, NetAddress{2, 5030}},
      {"garbage MSGID", {.control = "\x01MSGID: <abc@example.com> 1", .text = " * Origin: x (1:1/1)\r"}, none},
      {"a quoted MSGID", {.control = "\x01MSGID: \"2:5020/1\" 1"}, none},
      {"a MSGID address ends at a blank, not a tab", {.control = "\x01MSGID: 2:240/5\tabc"}, none},
      {"garbage origin", {.text = " * Origin: nothing here\r"}, none},
      {"no address at all", {.text = "hi\r"}, none},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ReadTextFacts(c.message).origin, c.net) << c.what;
    EXPECT_EQ(ReadTextFactsNarrow(c.message).origin, c.net) << c.what << " (16-byte compares)";
  }
}

// The limits are tried from both sides: 65535 passes and 65536 does not, and "000001" fails for
// its six digits though its value is 1. A zero net is accepted, a zero zone is not. "1:2/3." fails
// as no digit follows the point.
TEST(ParseNetAddress, WhatReadsAsAnAddress) {
  const std::optional<NetAddress> none;
  const struct {
    const char* text;
    std::optional<NetAddress> net;
  } kCases[] = {
      {"2:5020/1", NetAddress{2, 5020}}, {"2:5020/1.15", NetAddress{2, 5020}}, {"65535:65535/65535", NetAddress{65535, 65535}},
      {"1:0/0", NetAddress{1, 0}},       {"0:1/1", none},                      {"1:2", none},
      {"1:2/", none},                    {"1:2/3.", none},                     {"1:2/3.4.5", none},
      {"1:2/3 ", none},                  {" 1:2/3", none},                     {"65536:1/1", none},
      {"000001:1/1", none},              {"1/2:3", none},                      {"", none},
  };
  for (const auto& c : kCases) EXPECT_EQ(ParseNetAddress(c.text), c.net) << c.text;
}

}  // namespace
}  // namespace vuno::scan
