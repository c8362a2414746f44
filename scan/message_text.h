// What the web reports learn from a message's text, whatever base it comes from: how
// many lines the writer wrote and how many of them quote, which program wrote the
// message, and from which FidoNet address it came. A walk hands over the bytes as its
// format stores them (a Squish frame's control information and text, a JAM text with
// the values of its subfields, a *.MSG text after the header); the rules are the same
// for all of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vuno::scan {

inline constexpr size_t kProgramBytes = 40;

// A FidoNet net: what the networks and zones of the reports count.
struct NetAddress {
  uint16_t zone = 0;
  uint16_t net = 0;
  bool operator==(const NetAddress&) const = default;
};

struct MessageText {
  // Control lines each beginning with 0x01 and following each other without a line
  // end, as Squish keeps them before the text; empty for the other formats.
  std::string_view control{};
  // The text; it ends at its first NUL.
  std::string_view text{};
  // The values of JAM's PID, MSGID and originating-address subfields, where present:
  // they stand for the control lines JAM does not keep in the text.
  std::optional<std::string_view> pid{};
  std::optional<std::string_view> msgid{};
  std::optional<std::string_view> origin_address{};
};

struct TextFacts {
  // Written lines: every line but control lines (0x01 first), SEEN-BY lines and the
  // lines from the first tear or origin line on.
  uint32_t lines = 0;
  // Written lines with a '>' among their first 6 bytes and no '<' before it.
  uint32_t quoted = 0;
  // The first word of the first PID, else of the last tear line, at most kProgramBytes
  // bytes; empty when there is none.
  char program[kProgramBytes];
  uint8_t program_length = 0;
  // The net of the MSGID's address (JAM: of the MSGID subfield, then the originating
  // address), else of the last address in parentheses on the last origin line.
  std::optional<NetAddress> origin;

  std::string_view Program() const { return std::string_view(program, program_length); }
};

[[nodiscard]] TextFacts ReadTextFacts(const MessageText& message);
// The same with the 16-byte compares every x86-64 processor has, which ReadTextFacts
// uses only where there are no wider ones: for the tests, which hold the two alike.
[[nodiscard]] TextFacts ReadTextFactsNarrow(const MessageText& message);

// The net of "zone:net/node" or "zone:net/node.point" (numbers of at most five
// digits below 65536, zone not 0), with nothing before or after; empty otherwise.
[[nodiscard]] std::optional<NetAddress> ParseNetAddress(std::string_view address);

}  // namespace vuno::scan
