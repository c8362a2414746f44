// A message handed over in the Squish form (238-byte header, control lines, text) as a
// *.MSG file stores it: the 190-byte header with the names and subject NUL-padded, the
// ASCII date in the Fido form, both date stamps, net and node of the origin for origin
// and destination and the local attribute alone; then each control line opened by
// Ctrl-A and ended by a CR, the text up to its first NUL, and one NUL. Also the reader
// of a stored message's MSGID. Pure: nothing is read or written here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "posting/msgbase/new_message.h"

namespace vuno::msgbase {

inline constexpr size_t kMsgFileHeaderSize = 190;

// The file of `message`.
[[nodiscard]] std::vector<unsigned char> BuildMsgFile(const NewMessage& message);

// The value of the MSGID line of a stored message file's text ("2:240/1 0123abcd"), up
// to its CR; empty when there is none before the first NUL.
[[nodiscard]] std::optional<std::string_view> MsgIdTextOfFile(std::string_view file);

// "DD Mon YY  HH:MM:SS" of a stored DOS stamp (date word first).
[[nodiscard]] std::string FidoDateText(const unsigned char* stamp);

}  // namespace vuno::msgbase
