/*
 * Lays out a NewMessage, whose header has the Squish layout, as a *.MSG file, and finds the MSGID
 * again in the bytes of such a file. BuildMsgFile writes a zero-filled header, the control lines
 * each closed with a carriage return, the text and a NUL. MsgIdTextOfFile reads by the same marks,
 * so the two must agree on them.
 */
#include "posting/msgbase/msg/msg_message.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/le_bytes.h"
#include "common/squish_format.h"

namespace vuno::msgbase {

namespace {

// Byte offsets in the file header. The names are 36 bytes wide and the subject 72, so each of the
// first four fields starts where the one before ends: 0, 36, 72, 144.
constexpr size_t kFrom = 0;
constexpr size_t kTo = 36;
constexpr size_t kSubject = 72;
constexpr size_t kAsciiDate = 144;
constexpr size_t kDestNode = 166;
constexpr size_t kOrigNode = 168;
constexpr size_t kOrigNet = 172;
constexpr size_t kDestNet = 174;
constexpr size_t kDateWritten = 176;
constexpr size_t kDateArrived = 180;
constexpr size_t kAttribute = 186;
constexpr uint16_t kAttrLocal = 0x0100;

// Copies up to the first NUL only; the rest keeps the zeros the file was filled with, so stray
// bytes after the NUL stay out.
void CopyField(std::vector<unsigned char>& file, size_t offset, const unsigned char* field, size_t width) {
  const void* nul = std::memchr(field, 0, width);
  const size_t n = nul == nullptr ? width : static_cast<size_t>(static_cast<const unsigned char*>(nul) - field);
  std::copy_n(field, n, file.begin() + static_cast<std::ptrdiff_t>(offset));
}

constexpr std::string_view kMsgIdTag = "MSGID: ";

// The control lines, each on its own: "\x01MSGID: a 1\x01PID: b" gives the two texts.
template <typename Each>
void ForEachControlLine(std::string_view control, Each&& each) {
  size_t at = 0;
  while (at < control.size()) {
    const size_t next = std::min(control.find('\x01', at + 1), control.size());
    std::string_view line = control.substr(at, next - at);
    at = next;
    if (!line.empty() && line.front() == '\x01') line.remove_prefix(1);
    if (!line.empty()) each(line);
  }
}

}  // namespace

std::optional<std::string_view> MsgIdTextOfFile(std::string_view file) {
  if (file.size() <= kMsgFileHeaderSize) return std::nullopt;
  std::string_view text = file.substr(kMsgFileHeaderSize);
  // A short read may hold no NUL; find then gives npos and the whole text is kept.
  text = text.substr(0, text.find('\0'));
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find('\r', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (line.size() > 1 && line.front() == '\x01' && line.substr(1).starts_with(kMsgIdTag)) {
      return line.substr(1 + kMsgIdTag.size());
    }
  }
  return std::nullopt;
}

std::string FidoDateText(const unsigned char* stamp) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Packed date: day in bits 0 to 4, month in 5 to 8, years since 1980 above. 0x1F21 gives 1, 9
  // and 15, and 15 + 80 prints as 95; a year field of 46 gives 126, printed as 26.
  const uint16_t date = LoadLe16(stamp);
  const uint16_t time = LoadLe16(stamp + 2);
  const unsigned month = (date >> 5) & 0x0F;
  char text[32];
  const int n = std::snprintf(text, sizeof text, "%02u %s %02u  %02u:%02u:%02u", date & 0x1Fu,
                              month >= 1 && month <= 12 ? kMonths[month - 1] : "???", ((date >> 9) + 80u) % 100u,
                              time >> 11u, (time >> 5) & 0x3Fu, (time & 0x1Fu) * 2u);
  return std::string(text, static_cast<size_t>(std::max(n, 0)));
}

std::vector<unsigned char> BuildMsgFile(const NewMessage& message) {
  const unsigned char* h = message.header.data();
  std::vector<unsigned char> file(kMsgFileHeaderSize, 0);
  CopyField(file, kFrom, h + squish::kMsgFrom, squish::kNameBytes);
  CopyField(file, kTo, h + squish::kMsgTo, squish::kNameBytes);
  CopyField(file, kSubject, h + squish::kMsgSubject, squish::kSubjectBytes);
  const std::string date = FidoDateText(h + squish::kMsgDateWritten);
  // At most 19 characters, so that byte 163 stays the closing NUL.
  std::copy_n(date.begin(), std::min<size_t>(date.size(), 19), file.begin() + kAsciiDate);
  const uint16_t net = LoadLe16(h + squish::kMsgOrig + 2);
  const uint16_t node = LoadLe16(h + squish::kMsgOrig + 4);
  StoreLe16(file.data() + kOrigNet, net);
  StoreLe16(file.data() + kOrigNode, node);
  // The destination gets the sender's own net and node.
  StoreLe16(file.data() + kDestNet, net);
  StoreLe16(file.data() + kDestNode, node);
  std::copy_n(h + squish::kMsgDateWritten, 4, file.begin() + kDateWritten);
  std::copy_n(h + squish::kMsgDateArrived, 4, file.begin() + kDateArrived);
  StoreLe16(file.data() + kAttribute, kAttrLocal);
  const std::string_view control(reinterpret_cast<const char*>(message.control.data()), message.control.size());
  ForEachControlLine(control, [&](std::string_view line) {
    file.push_back(0x01);
    file.insert(file.end(), line.begin(), line.end());
    file.push_back('\r');
  });
  // Ends at the first NUL, if there is one, so that the text holds none before the closing one.
  const auto text_end = std::find(message.text.begin(), message.text.end(), 0);
  file.insert(file.end(), message.text.begin(), text_end);
  file.push_back(0);
  return file;
}

}  // namespace vuno::msgbase
