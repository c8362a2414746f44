/*
 * Builds the header, the control string and the padded text of one message from catalogue texts
 * and the caller's values. The three builders share no state and may be called in any order. Only
 * the text builder reads input, taking the ranking from its reader piece by piece. Header fields
 * and the text have fixed room, so what is too long for them is cut or left out; the control
 * string grows as needed.
 */
#include "posting/message_parts.h"

#include <algorithm>
#include <cstring>

#include "common/format.h"
#include "common/le_bytes.h"
#include "common/squish_format.h"

namespace vuno::posting {

namespace {

using squish::kMsgAttr;
using squish::kMsgDateArrived;
using squish::kMsgDateWritten;
using squish::kMsgFrom;
using squish::kMsgOrig;
using squish::kMsgSubject;
using squish::kMsgTo;
using squish::kNameBytes;
using squish::kSubjectBytes;

// Copies at most room - 1 bytes and writes no NUL itself: the one that ends the field is there
// because the header starts zeroed.
void PutText(std::array<unsigned char, kHeaderBytes>& header, size_t offset, size_t room,
             std::string_view text) {
  // A field keeps its terminating NUL.
  const size_t n = std::min(text.size(), room - 1);
  std::memcpy(header.data() + offset, text.data(), n);
}

// The origin line ends with the address in parentheses, before its closing CR.
std::string WithOriginAddress(std::string_view closing, std::string_view address) {
  std::string text(closing);
  // The CR has to go first, or the address would land on a line of its own: "x\r" becomes "x
  // (2:240/1)\r".
  if (!text.empty() && text.back() == '\r') text.pop_back();
  text += " (";
  text += address;
  text += ")\r";
  return text;
}

// A piece of USER.LST as it goes into the message: its own line feed stays, every other
// control byte becomes '?', so no line can start a kludge of its own.
std::string RankingLine(std::string_view piece) {
  std::string line(piece);
  for (size_t i = 0; i < line.size(); ++i) {
    // Unsigned, since a signed char would make bytes from 0x80 up negative, and accented letters
    // would pass for control bytes.
    const unsigned char c = static_cast<unsigned char>(line[i]);
    const bool line_feed_at_end = c == '\n' && i + 1 == line.size();
    // "A\x01B\n" leaves here as "A?B\n\r"; a line feed anywhere but at the end is replaced too.
    if ((c < 0x20 || c == 0x7F) && !line_feed_at_end) line[i] = '?';
  }
  line.push_back('\r');
  return line;
}

// The CHRS line of the character set the names are in; CP437 is the IBMPC set.
std::string_view ChrsLine(const messages::Catalogue& texts, std::optional<Charset> charset) {
  // No charset counts as CP437; both leave the switch for the catalogue's own line.
  switch (charset.value_or(Charset::kCp437)) {
    case Charset::kCp437: break;
    // The literal is split because C is a hexadecimal digit and would otherwise be read as part of
    // the \x01 escape.
    case Charset::kCp850: return "\x01" "CHRS: CP850 2";
    case Charset::kCp866: return "\x01" "CHRS: CP866 2";
    case Charset::kLatin1: return "\x01" "CHRS: LATIN-1 2";
    case Charset::kUtf8: return "\x01" "CHRS: UTF-8 4";
  }
  return texts.MsgChrs;
}

}  // namespace

std::array<unsigned char, kHeaderBytes> BuildMessageHeader(const messages::Catalogue& texts,
                                                           const Origin& origin,
                                                           const std::array<unsigned char, 4>& date) {
  std::array<unsigned char, kHeaderBytes> header{};
  StoreLe32(header.data() + kMsgAttr, kLocalAttribute);
  PutText(header, kMsgFrom, kNameBytes, Format(texts.MsgFromName, {messages::kPostingVersion}));
  PutText(header, kMsgTo, kNameBytes, texts.MsgToName);
  PutText(header, kMsgSubject, kSubjectBytes, texts.MsgSubject);
  StoreLe16(header.data() + kMsgOrig, origin.zone);
  StoreLe16(header.data() + kMsgOrig + 2, origin.net);
  StoreLe16(header.data() + kMsgOrig + 4, origin.node);
  StoreLe16(header.data() + kMsgOrig + 6, origin.point);
  std::memcpy(header.data() + kMsgDateWritten, date.data(), date.size());
  std::memcpy(header.data() + kMsgDateArrived, date.data(), date.size());
  return header;
}

std::string BuildControlInformation(const messages::Catalogue& texts, std::string_view address,
                                    uint32_t serial, std::optional<Charset> charset) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string control = "\x01MSGID: ";
  control += address;
  control += ' ';
  // Highest four bits first and always eight digits, so a serial of 1 gives 00000001.
  for (int shift = 28; shift >= 0; shift -= 4) control += kHex[(serial >> shift) & 0xF];
  control += texts.MsgPid;
  control += ChrsLine(texts, charset);
  control += texts.MsgRealName;
  return control;
}

std::vector<unsigned char> BuildMessageText(const messages::Catalogue& texts, TextReader* user_list,
                                            std::string_view address) {
  // The text and its terminating NUL fill at most the whole buffer.
  constexpr size_t kRoom = kTextBytes - 1;
  std::string text;
  if (user_list == nullptr) {
    text = WithOriginAddress(texts.MsgMissingRanking, address);
  } else {
    const std::string closing = WithOriginAddress(texts.MsgClosing, address);
    text = std::string(texts.MsgGreeting) + "\r";
    std::string piece;
    // The end is tested after the read, so a piece that ran into the end of the file instead of a
    // line feed is dropped.
    while (user_list->ReadPiece(piece) && !user_list->at_eof()) {
      const std::string line = RankingLine(AsCString(piece));
      // Room for the closing is reserved before each line: with a closing of 95 bytes the lines
      // may fill the text up to 4000. The first line that does not fit ends the list, even if a
      // shorter one follows.
      if (text.size() + line.size() + closing.size() > kRoom) break;
      text += line;
    }
    text += closing;
  }
  // The loop keeps to the limit by itself; this cuts only when the fixed texts and a very long
  // address exceed 4095 bytes. The last buffer byte then still stays zero.
  text.resize(std::min(text.size(), kRoom));
  std::vector<unsigned char> buffer(kTextBytes, 0);
  std::memcpy(buffer.data(), text.data(), text.size());
  return buffer;
}

}  // namespace vuno::posting
