/*
 * Walks a base from its newest message towards older ones and hands each MSGID found to the
 * visitor, until the visitor returns true, `most` entries have been looked at or something cannot
 * be read. Squish follows the back links of the frames, JAM counts down the index and searches
 * each header's subfields. Lengths taken from the files are capped by the sizes in the state
 * before anything is read. The view passed on points into a buffer reused for the next message, so
 * a visitor must copy what it keeps.
 */
#include "posting/msgbase/newest_message_ids.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/jam_format.h"
#include "common/le_bytes.h"
#include "common/msgid.h"
#include "common/squish_format.h"

namespace vuno::msgbase {

namespace {

// The MSGID comes first in the control information of every writer seen; a message
// whose MSGID lies further in than this is taken as one without.
constexpr size_t kMostControlBytes = 4096;
// Subfields beyond this (a header grown by a long SEEN-BY) are not read.
constexpr size_t kMostSubfieldBytes = 64 * 1024;

}  // namespace

void VisitNewestSquishMessageIds(BaseIo& io, const BaseState& state, size_t most, const MessageIdVisitor& visit) {
  using namespace squish;
  uint32_t frame_at = state.num_msg == 0 ? 0 : state.last_frame;
  std::vector<unsigned char> control;
  // Messages without an MSGID count too, so `most` also ends a walk over a chain that loops.
  for (size_t seen = 0; seen < most && frame_at != 0; ++seen) {
    unsigned char frame[kFrameHeaderSize];
    // The sum is 64-bit so an offset near 4 GiB cannot wrap, and passing this check keeps the
    // data_size subtraction below from going negative.
    if (uint64_t{frame_at} + kFrameHeaderSize + kMsgHeaderSize > state.data_size ||
        !io.Read(BaseFile::kData, frame_at, frame, sizeof frame) || LoadLe32(frame + kFrameId) != kFrameIdValue) {
      return;
    }
    const uint32_t length = LoadLe32(frame + kFrameLength);
    const uint64_t control_at = uint64_t{frame_at} + kFrameHeaderSize + kMsgHeaderSize;
    const uint64_t room = length > kMsgHeaderSize ? length - kMsgHeaderSize : 0;
    // A frame length of 4386 leaves room for 4148 bytes: a clen of 52 is read as it is, one of
    // 9000 is cut to 4096.
    const size_t clen = static_cast<size_t>(std::min<uint64_t>(
        {LoadLe32(frame + kFrameClen), room, kMostControlBytes, state.data_size - control_at}));
    control.resize(clen);
    if (clen != 0 && !io.Read(BaseFile::kData, control_at, control.data(), clen)) return;
    const std::optional<std::string_view> msgid =
        MsgidOfControl(std::string_view(reinterpret_cast<const char*>(control.data()), control.size()));
    if (msgid && visit(*msgid)) return;
    frame_at = LoadLe32(frame + kFramePrev);
  }
}

void VisitNewestJamMessageIds(JamIo& io, const JamState& state, size_t most, const MessageIdVisitor& visit) {
  std::vector<unsigned char> subfields;
  // `record` is one past the index entry read, so three records are read as 2, 1, 0 and the
  // unsigned counter never drops below zero.
  for (uint64_t record = state.records(), seen = 0; record > 0 && seen < most; --record, ++seen) {
    unsigned char entry[jam::kIndexRecordSize];
    if (!io.Read(JamFile::kIndex, (record - 1) * jam::kIndexRecordSize, entry, sizeof entry)) return;
    const uint32_t header_at = LoadLe32(entry + jam::kIndexHeaderOffset);
    // An unused entry is passed over but still counts towards `most`.
    if (header_at == jam::kIndexUnused) continue;
    unsigned char header[jam::kHeaderSize];
    if (uint64_t{header_at} + sizeof header > state.header_size ||
        !io.Read(JamFile::kHeader, header_at, header, sizeof header) ||
        std::memcmp(header + jam::kHdrSignature, jam::kSignature, sizeof jam::kSignature) != 0) {
      return;
    }
    const uint64_t subfields_at = uint64_t{header_at} + jam::kHeaderSize;
    const size_t length = static_cast<size_t>(std::min<uint64_t>(
        {LoadLe32(header + jam::kHdrSubfieldLen), kMostSubfieldBytes, state.header_size - subfields_at}));
    subfields.resize(length);
    if (length != 0 && !io.Read(JamFile::kHeader, subfields_at, subfields.data(), length)) return;
    for (size_t at = 0; at + jam::kSubfieldHeaderSize <= length;) {
      const uint16_t id = LoadLe16(subfields.data() + at);
      const uint64_t data_length = LoadLe32(subfields.data() + at + 4);
      const size_t data_at = at + jam::kSubfieldHeaderSize;
      // The loop condition keeps data_at within length, so the subtraction cannot wrap. A subfield
      // cut off by the cap ends only this header's search; the walk goes on with the older record.
      if (data_length > length - data_at) break;
      if (id == jam::kSubMsgId) {
        const std::string_view msgid(reinterpret_cast<const char*>(subfields.data() + data_at),
                                     static_cast<size_t>(data_length));
        if (visit(msgid)) return;
        break;
      }
      at = data_at + static_cast<size_t>(data_length);
    }
  }
}

}  // namespace vuno::msgbase
