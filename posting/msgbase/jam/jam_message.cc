/*
 * Converts a message held in Squish layout into the header bytes, text and receiver CRC of a JAM
 * record, entirely in memory. BuildJamRecord reserves the fixed part of the header, appends the
 * subfields behind it, and only then fills in the fixed fields, since the subfield length and the
 * MSGID CRC are known only at that point. The message number and text offset come from the caller.
 */
#include "posting/msgbase/jam/jam_message.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "common/jam_format.h"
#include "common/le_bytes.h"
#include "common/squish_format.h"

namespace vuno::msgbase {

namespace {

// A fixed-width field up to its first NUL.
std::string_view FieldText(const unsigned char* field, size_t width) {
  const void* nul = std::memchr(field, 0, width);
  // A field filled to its full width has no NUL and is taken whole.
  const size_t n = nul == nullptr ? width : static_cast<const unsigned char*>(nul) - field;
  return std::string_view(reinterpret_cast<const char*>(field), n);
}

// "zone:net/node.point", the point left out when it is 0.
std::string AddressText(const unsigned char* orig) {
  // Four 16-bit numbers at their largest, "65535:65535/65535.65535", take 23 characters, so
  // nothing is truncated.
  char text[32];
  const uint16_t point = LoadLe16(orig + 6);
  const int n = point != 0 ? std::snprintf(text, sizeof text, "%u:%u/%u.%u", LoadLe16(orig), LoadLe16(orig + 2),
                                           LoadLe16(orig + 4), point)
                           : std::snprintf(text, sizeof text, "%u:%u/%u", LoadLe16(orig), LoadLe16(orig + 2),
                                           LoadLe16(orig + 4));
  return std::string(text, static_cast<size_t>(n));
}


uint32_t CrcOf(std::string_view text, bool lower) {
  return jam::Crc(reinterpret_cast<const unsigned char*>(text.data()), text.size(), lower);
}

std::string_view WithoutTrailingBlanks(std::string_view line) {
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  return line;
}

}  // namespace

JamRecord BuildJamRecord(const NewMessage& message, uint32_t number, uint32_t text_offset) {
  const unsigned char* h = message.header.data();
  JamRecord record;
  // Text stops at the first NUL; without one, all of it is kept.
  const auto text_end = std::find(message.text.begin(), message.text.end(), 0);
  record.text.assign(message.text.begin(), text_end);

  std::vector<unsigned char>& header = record.header;
  header.resize(jam::kHeaderSize, 0);
  // Points into `message`, not into the growing header, so it is still valid for the receiver CRC
  // at the end.
  const std::string_view to = FieldText(h + squish::kMsgTo, squish::kNameBytes);
  jam::AppendSubfield(header, jam::kSubSenderName, FieldText(h + squish::kMsgFrom, squish::kNameBytes));
  jam::AppendSubfield(header, jam::kSubReceiverName, to);
  jam::AppendSubfield(header, jam::kSubSubject, FieldText(h + squish::kMsgSubject, squish::kSubjectBytes));
  jam::AppendSubfield(header, jam::kSubOAddress, AddressText(h + squish::kMsgOrig));
  // Stands when no MSGID line is found; with several, the last one's CRC wins though each gets a
  // subfield.
  uint32_t msgid_crc = CrcOf("", false);
  const std::string_view control(reinterpret_cast<const char*>(message.control.data()), message.control.size());
  size_t at = 0;
  while (at < control.size()) {
    // Searching from at + 1 skips the \x01 that opens the current line; otherwise the loop would
    // never advance. For "\x01PID: X\x01MSGID: Y" the first `next` is 7, and "X" is stored as the
    // PID.
    const size_t next = std::min(control.find('\x01', at + 1), control.size());
    std::string_view line = control.substr(at, next - at);
    at = next;
    if (!line.empty() && line.front() == '\x01') line.remove_prefix(1);
    // Trimmed before the tags are matched, so a bare "PID: " becomes "PID:" and is kept as a
    // kludge.
    line = WithoutTrailingBlanks(line);
    if (line.empty()) continue;
    if (line.starts_with("MSGID: ")) {
      line.remove_prefix(7);
      jam::AppendSubfield(header, jam::kSubMsgId, line);
      // Taken over the same bytes as the subfield, without the tag.
      msgid_crc = CrcOf(line, true);
    } else if (line.starts_with("PID: ")) {
      jam::AppendSubfield(header, jam::kSubPid, line.substr(5));
    } else {
      jam::AppendSubfield(header, jam::kSubKludge, line);
    }
  }

  // Taken after the last append, because growing the vector may move its bytes.
  unsigned char* f = header.data();
  const uint32_t date = jam::DateOfStoredStamp(h + squish::kMsgDateWritten);
  std::memcpy(f + jam::kHdrSignature, jam::kSignature, sizeof jam::kSignature);
  StoreLe16(f + jam::kHdrRevision, jam::kRevision);
  // Counts the subfields alone; ExamineHeader adds it to kHeaderSize to find where the next header
  // starts.
  StoreLe32(f + jam::kHdrSubfieldLen, static_cast<uint32_t>(header.size() - jam::kHeaderSize));
  StoreLe32(f + jam::kHdrMsgIdCrc, msgid_crc);
  // No reply link is set here: the field holds the CRC of empty text, as the password field does.
  StoreLe32(f + jam::kHdrReplyCrc, CrcOf("", false));
  StoreLe32(f + jam::kHdrDateWritten, date);
  StoreLe32(f + jam::kHdrDateProcessed, date);
  StoreLe32(f + jam::kHdrMessageNumber, number);
  StoreLe32(f + jam::kHdrAttribute, jam::kAttrLocal | jam::kAttrTypeEcho);
  StoreLe32(f + jam::kHdrTextOffset, text_offset);
  StoreLe32(f + jam::kHdrTextLength, static_cast<uint32_t>(record.text.size()));
  StoreLe32(f + jam::kHdrPasswordCrc, CrcOf("", false));
  record.receiver_crc = CrcOf(to, true);
  return record;
}

}  // namespace vuno::msgbase
