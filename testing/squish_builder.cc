// Lays out a Squish base from a list of messages and free frames. The encoding is
// written here from the layout of the base, never from the product's writer, so that a
// fixture and the code under test cannot share a wrong constant.
#include "testing/squish_builder.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "common/le_bytes.h"
#include "testing/squish_layout.h"

namespace vuno::testing {

namespace sq = squish;

// Packs year since 1980, month and day into 7, 4 and 5 bits, and hour, minute and half seconds
// into 5, 6 and 5. For 1996-03-15 14:30:45 the date is 16<<9 | 3<<5 | 15 = 0x206F and the time
// 14<<11 | 30<<5 | 22 = 0x73D6, so an odd second is lost. Parts out of range are masked, not
// refused.
StoredStamp StoredDate(int year, int month, int day, int hour, int minute, int second) {
  const uint16_t date = static_cast<uint16_t>(((year - 1980) & 0x7F) << 9 | (month & 0x0F) << 5 |
                                              (day & 0x1F));
  const uint16_t time =
      static_cast<uint16_t>((hour & 0x1F) << 11 | (minute & 0x3F) << 5 | ((second / 2) & 0x1F));
  StoredStamp out{};
  StoreLe16(out.data(), date);
  StoreLe16(out.data() + 2, time);
  return out;
}

namespace {

// Writes no terminator and no padding: the rest of the field keeps the zeros Build filled the
// buffer with, and a value of exactly `width` bytes has no NUL after it.
void PutField(unsigned char* dst, std::string_view value, size_t width, const char* what) {
  if (value.size() > width) {
    throw std::length_error(std::string("squish builder: ") + what + " longer than its field");
  }
  std::copy(value.begin(), value.end(), dst);
}

void PutAddress(unsigned char* dst, const FidoAddress& a) {
  StoreLe16(dst, a.zone);
  StoreLe16(dst + 2, a.net);
  StoreLe16(dst + 4, a.node);
  StoreLe16(dst + 6, a.point);
}

// The 238-byte message header of a message whose attr and umsgid are final.
void EncodeMessageHeader(const SquishMessage& m, unsigned char* h) {
  StoreLe32(h + sq::kMsgAttr, m.attr);
  PutField(h + sq::kMsgFrom, m.from, sq::kNameSize, "from");
  PutField(h + sq::kMsgTo, m.to, sq::kNameSize, "to");
  PutField(h + sq::kMsgSubject, m.subject, sq::kSubjectSize, "subject");
  PutAddress(h + sq::kMsgOrig, m.orig);
  PutAddress(h + sq::kMsgDest, m.dest);
  std::copy(m.date_written.begin(), m.date_written.end(), h + sq::kMsgDateWritten);
  std::copy(m.date_arrived.begin(), m.date_arrived.end(), h + sq::kMsgDateArrived);
  // The cast keeps a negative offset as its two's-complement word: -60 becomes 0xFFC4.
  StoreLe16(h + sq::kMsgUtcOfs, static_cast<uint16_t>(m.utc_ofs));
  StoreLe32(h + sq::kMsgReplyTo, m.replyto);
  for (size_t i = 0; i < sq::kReplySlots; ++i) StoreLe32(h + sq::kMsgReplies + 4 * i, m.replies[i]);
  StoreLe32(h + sq::kMsgUmsgid, m.umsgid);
  PutField(h + sq::kMsgDateText, m.date_text, sq::kDateTextSize, "date text");
}

// `next` and `prev` are file offsets of neighbouring frames, 0 at the end of a chain.
// `frame_length` is the room after this header, `msg_length` the part of it in use, and `clen` the
// control bytes within that part.
void EncodeFrameHeader(unsigned char* f, uint32_t next, uint32_t prev, uint32_t frame_length,
                       uint32_t msg_length, uint32_t clen, uint16_t type) {
  StoreLe32(f + sq::kFrameId, sq::kFrameIdValue);
  StoreLe32(f + sq::kFrameNext, next);
  StoreLe32(f + sq::kFramePrev, prev);
  StoreLe32(f + sq::kFrameLength, frame_length);
  StoreLe32(f + sq::kFrameMsgLength, msg_length);
  StoreLe32(f + sq::kFrameClen, clen);
  StoreLe16(f + sq::kFrameType, type);
  StoreLe16(f + sq::kFrameRsvd, 0);
}


}  // namespace

// If the first file cannot be written, the second is not tried.
bool SquishBase::Write(const std::string& base_path, SuffixCase suffix) const {
  const bool upper = suffix == SuffixCase::kUpper;
  return WriteBytesFile(base_path + (upper ? ".SQD" : ".sqd"), sqd) &&
         WriteBytesFile(base_path + (upper ? ".SQI" : ".sqi"), sqi);
}

// Only records the message; numbering, size checks and encoding wait for Build, so the setters may
// be called before or after it. `extra_room` makes the frame larger than its message.
SquishBuilder& SquishBuilder::Add(SquishMessage message, uint32_t extra_room) {
  Frame f;
  f.message = std::move(message);
  f.extra_room = extra_room;
  frames_.push_back(std::move(f));
  return *this;
}

// `content` is what lies in the free room, such as remains of an old message. Build throws if it
// is longer than `frame_length`.
SquishBuilder& SquishBuilder::AddFree(uint32_t frame_length, std::string content) {
  Frame f;
  f.is_free = true;
  f.free_length = frame_length;
  f.free_content = std::move(content);
  frames_.push_back(std::move(f));
  return *this;
}

// Lists call indexes in the order the frames lie in the file: {2, 0, 1} puts the third added frame
// first. The chains keep call order regardless. An empty list means call order here too.
SquishBuilder& SquishBuilder::SetPhysicalOrder(std::vector<size_t> order) {
  physical_order_ = std::move(order);
  return *this;
}
SquishBuilder& SquishBuilder::SetFirstUmsgid(uint32_t umsgid) {
  first_umsgid_ = umsgid;
  return *this;
}
// Replaces the value Build would otherwise derive from the last message's number.
SquishBuilder& SquishBuilder::SetNextUid(uint32_t uid) {
  next_uid_ = uid;
  return *this;
}
// Decides whether the message headers carry their UMSGID and the attribute bit that says so; the
// index has the number either way.
SquishBuilder& SquishBuilder::SetMsgUid(bool on) {
  msguid_ = on;
  return *this;
}
SquishBuilder& SquishBuilder::SetHighWater(uint32_t umsgid) {
  high_water_ = umsgid;
  return *this;
}
SquishBuilder& SquishBuilder::SetSkipMsg(uint32_t n) {
  skip_msg_ = n;
  return *this;
}
SquishBuilder& SquishBuilder::SetMaxMsg(uint32_t n) {
  max_msg_ = n;
  return *this;
}
SquishBuilder& SquishBuilder::SetKeepDays(uint16_t days) {
  keep_days_ = days;
  return *this;
}
SquishBuilder& SquishBuilder::SetBaseName(std::string name) {
  base_name_ = std::move(name);
  return *this;
}
SquishBuilder& SquishBuilder::SetBlankIndexRecords(size_t count) {
  blank_index_records_ = count;
  return *this;
}

// Works in passes because each needs the one before: contents and room fix the offsets, and the
// offsets must all be known before any frame can link to the next. It changes nothing in the
// builder, so it can be called again.
SquishBase SquishBuilder::Build() const {
  const size_t count = frames_.size();
  std::vector<size_t> order = physical_order_;
  if (order.empty()) {
    for (size_t i = 0; i < count; ++i) order.push_back(i);
  }
  {
    // Sorted, a permutation reads 0, 1, 2 and so on. {0, 0, 2} fails at position 1, and a missing
    // or excessive index fails as well.
    std::vector<size_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    bool permutation = sorted.size() == count;
    for (size_t i = 0; permutation && i < count; ++i) permutation = sorted[i] == i;
    if (!permutation) throw std::invalid_argument("squish builder: physical order is not a permutation");
  }

  // Final message contents and frame room, in call order.
  SquishBase base;
  std::vector<uint32_t> room(count);
  std::vector<uint32_t> used(count);
  std::vector<SquishMessage> stored(count);
  uint32_t next_umsgid = first_umsgid_;
  for (size_t i = 0; i < count; ++i) {
    const Frame& f = frames_[i];
    if (f.is_free) {
      if (f.free_content.size() > f.free_length) {
        throw std::length_error("squish builder: free frame content longer than its room");
      }
      room[i] = f.free_length;
      continue;
    }
    SquishMessage m = f.message;
    // A number given by the message is kept, and counting goes on from it. Starting at 1, messages
    // with 0, 10 and 0 get 1, 10 and 11. Free frames use up no number.
    const uint32_t umsgid = m.umsgid != 0 ? m.umsgid : next_umsgid;
    next_umsgid = umsgid + 1;
    if (msguid_) {
      m.attr |= sq::kAttrMsgUid;
      m.umsgid = umsgid;
    } else {
      m.attr &= ~sq::kAttrMsgUid;
      m.umsgid = 0;
    }
    stored[i] = m;
    used[i] = static_cast<uint32_t>(sq::kMsgHeaderSize + m.control.size() + m.text.size());
    room[i] = used[i] + f.extra_room;
    // The index keeps the UMSGID even when the header does not.
    stored[i].umsgid = umsgid;
  }

  std::vector<uint32_t> offset(count);
  uint32_t end = sq::kBaseHeaderSize;
  // Offsets follow the physical order but are stored by call index, so the chains can look them up
  // directly.
  for (size_t i : order) {
    offset[i] = end;
    end += static_cast<uint32_t>(sq::kFrameHeaderSize) + room[i];
  }

  std::vector<size_t> chain;
  std::vector<size_t> free_chain;
  // Both chains run in call order, so with another physical order a link may point backwards in
  // the file.
  for (size_t i = 0; i < count; ++i) (frames_[i].is_free ? free_chain : chain).push_back(i);

  // The zeros matter: short text fields, spare room and free frames are left as they are here.
  base.sqd.assign(end, 0);
  unsigned char* d = base.sqd.data();
  // `k` is a position in the chain, not a call index. The first frame has no previous and the last
  // no next, which gives 0.
  auto link = [&](const std::vector<size_t>& list, size_t k, bool next) -> uint32_t {
    if (next) return k + 1 < list.size() ? offset[list[k + 1]] : 0;
    return k > 0 ? offset[list[k - 1]] : 0;
  };

  base.sqi.assign((chain.size() + blank_index_records_) * sq::kIndexRecordSize, 0);
  for (size_t k = 0; k < chain.size(); ++k) {
    const size_t i = chain[k];
    SquishMessage m = stored[i];
    // Taken before the next line may clear it, since the index record below needs the number.
    const uint32_t umsgid = m.umsgid;
    if (!msguid_) m.umsgid = 0;
    unsigned char* f = d + offset[i];
    EncodeFrameHeader(f, link(chain, k, true), link(chain, k, false), room[i], used[i],
                      static_cast<uint32_t>(m.control.size()), sq::kFrameTypeNormal);
    unsigned char* h = f + sq::kFrameHeaderSize;
    EncodeMessageHeader(m, h);
    unsigned char* p = h + sq::kMsgHeaderSize;
    p = std::copy(m.control.begin(), m.control.end(), p);
    std::copy(m.text.begin(), m.text.end(), p);

    unsigned char* r = base.sqi.data() + k * sq::kIndexRecordSize;
    // Computed from the encoded header, so it has to come after EncodeMessageHeader.
    uint32_t hash = sq::SquishHashOfToField(h);
    if (m.attr & sq::kAttrRead) hash |= sq::kIndexHashReadBit;
    StoreLe32(r + sq::kIndexOfs, offset[i]);
    StoreLe32(r + sq::kIndexUmsgid, umsgid);
    StoreLe32(r + sq::kIndexHash, hash);

    // Recorded in chain order, which the first and last frame in the base header rely on.
    base.message_frames.push_back(offset[i]);
    base.messages.push_back(m);
  }
  // Blank records follow those of the messages and are not included in the message count.
  for (size_t k = chain.size(); k < chain.size() + blank_index_records_; ++k) {
    unsigned char* r = base.sqi.data() + k * sq::kIndexRecordSize;
    StoreLe32(r + sq::kIndexOfs, 0);
    StoreLe32(r + sq::kIndexUmsgid, sq::kBlankUmsgid);
    StoreLe32(r + sq::kIndexHash, sq::kBlankHash);
  }
  for (size_t k = 0; k < free_chain.size(); ++k) {
    const size_t i = free_chain[k];
    unsigned char* f = d + offset[i];
    // Used length and control length are 0 even when the room holds content.
    EncodeFrameHeader(f, link(free_chain, k, true), link(free_chain, k, false), room[i], 0, 0,
                      sq::kFrameTypeFree);
    const std::string& c = frames_[i].free_content;
    std::copy(c.begin(), c.end(), f + sq::kFrameHeaderSize);
    base.free_frames.push_back(offset[i]);
  }

  const uint32_t n = static_cast<uint32_t>(chain.size());
  StoreLe16(d + sq::kBaseLen, sq::kBaseHeaderSize);
  StoreLe32(d + sq::kBaseNumMsg, n);
  StoreLe32(d + sq::kBaseHighMsg, n);
  StoreLe32(d + sq::kBaseSkipMsg, skip_msg_);
  StoreLe32(d + sq::kBaseHighWater, high_water_);
  // `next_umsgid` is one past the last message's number, 12 in a base numbered 1, 10, 11; with no
  // messages it is still the first number.
  StoreLe32(d + sq::kBaseUid, next_uid_.value_or(next_umsgid));
  // One byte less than the field, so the name always keeps a closing NUL.
  PutField(d + sq::kBaseName, base_name_, sq::kBaseNameSize - 1, "base name");
  // The test for an empty base also guards front() and back(), which must not be called on an
  // empty vector.
  StoreLe32(d + sq::kBaseBeginFrame, n > 0 ? base.message_frames.front() : 0);
  StoreLe32(d + sq::kBaseLastFrame, n > 0 ? base.message_frames.back() : 0);
  StoreLe32(d + sq::kBaseFreeFrame, base.free_frames.empty() ? 0 : base.free_frames.front());
  StoreLe32(d + sq::kBaseLastFreeFrame, base.free_frames.empty() ? 0 : base.free_frames.back());
  // The offset just past the last frame, equal to the size of the data file.
  StoreLe32(d + sq::kBaseEndFrame, end);
  StoreLe32(d + sq::kBaseMaxMsg, max_msg_);
  StoreLe16(d + sq::kBaseKeepDays, keep_days_);
  StoreLe16(d + sq::kBaseSzSqhdr, sq::kFrameHeaderSize);
  return base;
}

}  // namespace vuno::testing
