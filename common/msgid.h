// The serial numbers of MSGID kludges ("MSGID: " + address + blank + serial), read back
// from the messages already in an area, so that a new message from an address never
// repeats the serial of the one before it: duplicate checkers downstream compare the
// whole MSGID text and drop a repeat. Any message-base format uses the same rule.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vuno {

// The value of the MSGID line in a message's control information (Ctrl-A lines, as
// Squish and *.MSG keep them): the text after "\x01MSGID: " up to the next Ctrl-A,
// NUL or the end; none without such a line.
[[nodiscard]] std::optional<std::string_view> MsgidOfControl(std::string_view control);

// The serial of the MSGID value `msgid` when its address is `address`, byte for byte:
// `address`, one blank, then one to eight hexadecimal digits (either case), blanks
// after them allowed; none when the MSGID is another system's or has no such serial.
[[nodiscard]] std::optional<uint32_t> SerialOfAddress(std::string_view msgid, std::string_view address);

// The serial of a new message posted at `posting_time` (seconds since 1970, UTC): that
// time, or one more than `newest`, the serial of the newest message of the area with
// the same address, whichever is greater.
[[nodiscard]] uint32_t NextSerial(uint32_t posting_time, std::optional<uint32_t> newest);

}  // namespace vuno
