// The three parts of the posted ranking message, built from pinned inputs: the 238-byte
// message header, the control information (kludge lines) and the 4096-byte text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/charset.h"
#include "common/squish_format.h"
#include "common/text_reader.h"
#include "messages/catalogue.h"

namespace vuno::posting {

inline constexpr size_t kHeaderBytes = squish::kMsgHeaderSize;
inline constexpr size_t kTextBytes = 4096;
inline constexpr uint32_t kLocalAttribute = 0x100;

struct Origin {
  uint16_t zone = 0;
  uint16_t net = 0;
  uint16_t node = 0;
  uint16_t point = 0;
};

// Attributes "local", from, to, subject, the origin address, destination 0:0/0.0, and
// `date` (stored form) as both date written and date arrived; every other byte zero.
std::array<unsigned char, kHeaderBytes> BuildMessageHeader(const messages::Catalogue& texts,
                                                           const Origin& origin,
                                                           const std::array<unsigned char, 4>& date);

// MSGID (the address and eight hexadecimal digits of `serial`), PID, CHRS and REALNAME,
// each opened by a Ctrl-A, nothing between them, no NUL at the end. CHRS names the
// character set of the ranking's names by its FidoNet identifier: `charset` when the
// configuration names one, else the board's own code page (IBMPC).
std::string BuildControlInformation(const messages::Catalogue& texts, std::string_view address,
                                    uint32_t serial, std::optional<Charset> charset = std::nullopt);

// The message text, zero-padded to kTextBytes. With `user_list` the greeting, every
// ranking line of USER.LST (each with its line feed and a CR; a last line without line
// feed is left out) and the closing text; ranking lines are added only while the line
// and the closing text still fit. Without it the "not found" text. The origin line
// names `address` in parentheses. Control bytes of a ranking line become '?'.
std::vector<unsigned char> BuildMessageText(const messages::Catalogue& texts, TextReader* user_list,
                                            std::string_view address);

}  // namespace vuno::posting
