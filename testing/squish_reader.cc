// Decodes a Squish base for tests and walks its message chain, bounded by the file and by
// a set of frames already seen, so damaged fixtures end the walk instead of looping.
#include "testing/squish_reader.h"

#include <fstream>
#include <iterator>
#include <set>

#include "common/le_bytes.h"
#include "testing/squish_decode.h"
#include "testing/squish_layout.h"

namespace vuno::testing {

namespace squish {

namespace {

// Takes the bytes before the first NUL, or all `width` bytes when there is none. The width is
// tested before the byte, so a full field is not read past its end.
std::string Field(const unsigned char* p, size_t width) {
  size_t n = 0;
  while (n < width && p[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

// Reads 8 bytes; the words are stored in the member order of FidoAddress, which the brace list
// depends on.
FidoAddress Address(const unsigned char* p) {
  return FidoAddress{LoadLe16(p), LoadLe16(p + 2), LoadLe16(p + 4), LoadLe16(p + 6)};
}

}  // namespace

std::string Hex(uint32_t v) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s = "0x";
  // Goes from the top nibble down and keeps leading zeros: 0x1F21 gives "0x00001F21".
  for (int shift = 28; shift >= 0; shift -= 4) s += kDigits[(v >> shift) & 0xF];
  return s;
}

SquishBaseHeader DecodeBaseHeader(const unsigned char* p) {
  SquishBaseHeader h;
  h.len = LoadLe16(p + kBaseLen);
  h.rsvd1 = LoadLe16(p + kBaseRsvd1);
  h.num_msg = LoadLe32(p + kBaseNumMsg);
  h.high_msg = LoadLe32(p + kBaseHighMsg);
  h.skip_msg = LoadLe32(p + kBaseSkipMsg);
  h.high_water = LoadLe32(p + kBaseHighWater);
  h.uid = LoadLe32(p + kBaseUid);
  h.base = Field(p + kBaseName, kBaseNameSize);
  h.begin_frame = LoadLe32(p + kBaseBeginFrame);
  h.last_frame = LoadLe32(p + kBaseLastFrame);
  h.free_frame = LoadLe32(p + kBaseFreeFrame);
  h.last_free_frame = LoadLe32(p + kBaseLastFreeFrame);
  h.end_frame = LoadLe32(p + kBaseEndFrame);
  h.max_msg = LoadLe32(p + kBaseMaxMsg);
  h.keep_days = LoadLe16(p + kBaseKeepDays);
  h.sz_sqhdr = LoadLe16(p + kBaseSzSqhdr);
  return h;
}

// Decodes without judging: a wrong identifier or an impossible length is passed on as stored, and
// ReadSquish tests it.
SquishFrameHeader DecodeFrameHeader(const unsigned char* p) {
  SquishFrameHeader f;
  f.id = LoadLe32(p + kFrameId);
  f.next_frame = LoadLe32(p + kFrameNext);
  f.prev_frame = LoadLe32(p + kFramePrev);
  f.frame_length = LoadLe32(p + kFrameLength);
  f.msg_length = LoadLe32(p + kFrameMsgLength);
  f.clen = LoadLe32(p + kFrameClen);
  f.frame_type = LoadLe16(p + kFrameType);
  f.rsvd = LoadLe16(p + kFrameRsvd);
  return f;
}

SquishIndexRecord DecodeIndexRecord(const unsigned char* p) {
  return SquishIndexRecord{LoadLe32(p + kIndexOfs), LoadLe32(p + kIndexUmsgid),
                           LoadLe32(p + kIndexHash)};
}

std::vector<SquishIndexRecord> DecodeIndex(const Bytes& sqi) {
  std::vector<SquishIndexRecord> out;
  // A partial record at the end is dropped: 30 bytes give two records. Blank records are kept, so
  // the result can be longer than the message chain.
  for (size_t at = 0; at + kIndexRecordSize <= sqi.size(); at += kIndexRecordSize) {
    out.push_back(DecodeIndexRecord(sqi.data() + at));
  }
  return out;
}

void DecodeMessageHeader(const unsigned char* p, SquishMessage& m) {
  m.attr = LoadLe32(p + kMsgAttr);
  m.from = Field(p + kMsgFrom, kNameSize);
  m.to = Field(p + kMsgTo, kNameSize);
  m.subject = Field(p + kMsgSubject, kSubjectSize);
  m.orig = Address(p + kMsgOrig);
  m.dest = Address(p + kMsgDest);
  // Dates stay as their raw 4 bytes, so they compare equal to what was stored even if the bit
  // fields hold no real date.
  std::copy(p + kMsgDateWritten, p + kMsgDateWritten + 4, m.date_written.begin());
  std::copy(p + kMsgDateArrived, p + kMsgDateArrived + 4, m.date_arrived.begin());
  // The cast brings back the sign: a stored 0xFFC4 becomes -60.
  m.utc_ofs = static_cast<int16_t>(LoadLe16(p + kMsgUtcOfs));
  m.replyto = LoadLe32(p + kMsgReplyTo);
  for (size_t i = 0; i < kReplySlots; ++i) m.replies[i] = LoadLe32(p + kMsgReplies + 4 * i);
  m.umsgid = LoadLe32(p + kMsgUmsgid);
  m.date_text = Field(p + kMsgDateText, kDateTextSize);
}

}  // namespace squish

namespace sq = squish;

// Each check below must pass before the bytes it covers are read. The first failure sets
// walk_error and ends the walk, and the messages read before it stay in the result.
SquishReadResult ReadSquish(const Bytes& sqd, const Bytes& sqi) {
  SquishReadResult result;
  // Decoded first, so the index is there even when the data file is too short for a header.
  result.index = sq::DecodeIndex(sqi);
  if (sqd.size() < sq::kBaseHeaderSize) {
    result.walk_error = "data file shorter than its 256-byte header";
    return result;
  }
  result.header_read = true;
  result.header = sq::DecodeBaseHeader(sqd.data());

  std::set<uint32_t> seen;
  uint32_t at = result.header.begin_frame;
  // Sums are done in 64 bits because the stored values can be anything: 0xFFFFFFF0 + 28 would wrap
  // to 12 in 32 bits and pass the bounds check.
  const uint64_t size = sqd.size();
  while (at != 0) {
    const std::string where = "frame " + sq::Hex(at) + ": ";
    if (at < sq::kBaseHeaderSize || at + uint64_t{sq::kFrameHeaderSize} > size) {
      result.walk_error = where + "outside the file";
      break;
    }
    // An offset that was visited before means a loop. Every step has to add a new offset within
    // the file, so the walk ends.
    if (!seen.insert(at).second) {
      result.walk_error = where + "seen before on the chain";
      break;
    }
    SquishReadMessage r;
    r.offset = at;
    r.frame = sq::DecodeFrameHeader(sqd.data() + at);
    if (r.frame.id != sq::kFrameIdValue) {
      result.walk_error = where + "wrong frame identifier " + sq::Hex(r.frame.id);
      break;
    }
    // Ensures that the content lengths fit: without it the text length computed below could wrap
    // below zero.
    if (uint64_t{r.frame.msg_length} < sq::kMsgHeaderSize + uint64_t{r.frame.clen}) {
      result.walk_error = where + "msg_length shorter than 238 + clen";
      break;
    }
    const uint64_t body = at + uint64_t{sq::kFrameHeaderSize};
    // Together with the check above, this keeps header, control and text inside the file. The
    // frame_length field is not tested here.
    if (body + r.frame.msg_length > size) {
      result.walk_error = where + "message runs past the end of the file";
      break;
    }
    const unsigned char* h = sqd.data() + body;
    sq::DecodeMessageHeader(h, r.message);
    const unsigned char* c = h + sq::kMsgHeaderSize;
    r.message.control.assign(reinterpret_cast<const char*>(c), r.frame.clen);
    // The text is what remains after header and control: msg_length 263 with clen 22 leaves 3
    // bytes.
    const unsigned char* t = c + r.frame.clen;
    r.message.text.assign(reinterpret_cast<const char*>(t),
                          r.frame.msg_length - sq::kMsgHeaderSize - r.frame.clen);
    result.messages.push_back(std::move(r));
    // `r` has been moved from, so the next link is taken from the stored element.
    at = result.messages.back().frame.next_frame;
  }
  return result;
}

namespace {

// Binary mode keeps the bytes unchanged. A file that opens but is empty gives empty Bytes, not
// nullopt.
std::optional<Bytes> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::optional<SquishFiles> LoadSquishFiles(const std::string& base_path) {
  // Both files must come from the same suffix case; a ".SQD" beside a ".sqi" is no pair where file
  // names are case-sensitive. Upper case wins when both pairs exist.
  for (const auto& [d, i] : {std::pair{".SQD", ".SQI"}, std::pair{".sqd", ".sqi"}}) {
    std::optional<Bytes> sqd = ReadWhole(base_path + d);
    std::optional<Bytes> sqi = ReadWhole(base_path + i);
    if (sqd && sqi) return SquishFiles{std::move(*sqd), std::move(*sqi)};
  }
  return std::nullopt;
}

}  // namespace vuno::testing
