#include "scan/squish/squish_walk.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/le_bytes.h"
#include "common/squish_format.h"
#include "scan/message_text.h"

namespace vuno::scan {

namespace {

// The few fields the walk uses; frame fields counted from the start of the frame.
constexpr size_t kCountOffset = squish::kBaseNumMsg;
constexpr size_t kFirstFrameOffset = squish::kBaseBeginFrame;
constexpr size_t kNextFrame = squish::kFrameNext;
constexpr size_t kFromName = squish::kFrameHeaderSize + squish::kMsgFrom;
constexpr size_t kArrived = squish::kFrameHeaderSize + squish::kMsgDateArrived;
constexpr size_t kFrameBytesUsed = kArrived + 4;  // what one frame needs at most
constexpr size_t kTo = squish::kFrameHeaderSize + squish::kMsgTo;
constexpr size_t kSubject = squish::kFrameHeaderSize + squish::kMsgSubject;

// Serves byte ranges from reads of the source's preferred size, so a chain that runs
// forward through the file costs one read per block instead of several per frame,
// while a mapped file gives just the bytes asked for.
class BlockReader {
 public:
  explicit BlockReader(ByteSource& source)
      : source_(source),
        views_(source.has_views()),
        in_place_(source),
        block_(views_ ? 0 : std::max({source.PreferredReadSize(), kFirstFrameOffset + 4, kFrameBytesUsed})) {}

  // The next frame is asked for while this one is counted. Chains usually run
  // forward in even steps of one frame: then the frame a few steps on is asked for
  // too, so the walk does not wait for memory at every link. Where the texts are
  // read, so is the start of the next frame's control information and text: in a
  // chain that jumps about the file (an aged base) nothing else fetches it before the
  // walk needs it.
  void Ahead(uint32_t frame, uint32_t next, bool texts) {
    constexpr uint64_t kStepsAhead = 4;
    constexpr uint32_t kLongestStep = 1 << 20;
    constexpr size_t kTextStart = squish::kFrameHeaderSize + squish::kMsgHeaderSize;
    constexpr size_t kTextBytesAhead = 256;
    if (!views_ || next == 0) return;
    if (next > frame && next - frame <= kLongestStep) {
      in_place_.Prefetch<kFrameBytesUsed>(next + (uint64_t{next} - frame) * kStepsAhead);
    } else {
      in_place_.Prefetch<kFrameBytesUsed>(next);
      if (texts) in_place_.Prefetch<kTextBytesAhead>(uint64_t{next} + kTextStart);
    }
  }

  // The `n` bytes at `offset`, or null when the file does not hold them all. Valid
  // until the next call.
  const unsigned char* Get(uint64_t offset, size_t n) {
    if (views_) return in_place_.View(offset, n);
    if (offset >= start_ && offset + n <= start_ + length_) return block_.data() + (offset - start_);
    if (n > block_.size()) {  // a message's text, read for the web reports
      if (!source_.MayHold(offset, n)) return nullptr;
      block_.resize(n);
    }
    start_ = offset;
    length_ = source_.ReadAt(offset, block_.data(), std::max(n, std::min(block_.size(), source_.PreferredReadSize())));
    return length_ >= n ? block_.data() : nullptr;
  }

 private:
  ByteSource& source_;
  bool views_;
  InPlaceViews in_place_;
  std::vector<unsigned char> block_;
  uint64_t start_ = 0;
  size_t length_ = 0;
};

// Frame offsets in open addressing, at most half full: 8 to 16 bytes a frame, one
// probe or two into one block of memory, wherever the frames lie. No frame is
// looked up at offset 0 (a link of 0 ends the chain), so 0 marks a free slot.
class FrameSet {
 public:
  // False when `offset` was already in the set.
  bool Insert(uint32_t offset) {
    if (2 * (used_ + 1) > slots_.size()) Grow();
    uint32_t* slot = Find(offset);
    if (*slot == offset) return false;
    *slot = offset;
    ++used_;
    return true;
  }

 private:
  uint32_t* Find(uint32_t offset) {
    const size_t mask = slots_.size() - 1;
    for (size_t i = static_cast<uint32_t>(offset * 0x9E3779B1u) >> shift_;; i = (i + 1) & mask) {
      if (slots_[i] == offset || slots_[i] == 0) return &slots_[i];
    }
  }
  void Grow() {
    shift_ = slots_.empty() ? 32 - kFirstBits : shift_ - 1;
    std::vector<uint32_t> old(size_t{1} << (32 - shift_));
    old.swap(slots_);
    for (const uint32_t offset : old) {
      if (offset != 0) *Find(offset) = offset;
    }
  }

  static constexpr unsigned kFirstBits = 10;
  std::vector<uint32_t> slots_;
  unsigned shift_ = 32;
  size_t used_ = 0;
};

// Frames already visited. Chains of bases kept by one writer run forward, so an
// offset above every one seen so far is new without a lookup and costs 4 bytes;
// the frames of chains that jump about (aged bases) go into the set.
class VisitedFrames {
 public:
  // False when `offset` was visited before.
  bool Visit(uint32_t offset) {
    if (forward_.empty() || offset > forward_.back()) {
      forward_.push_back(offset);
      return true;
    }
    return !std::binary_search(forward_.begin(), forward_.end(), offset) && backward_.Insert(offset);
  }

 private:
  std::vector<uint32_t> forward_;  // ascending
  FrameSet backward_;
};

// The text bytes of a message: what the frame's message length holds beyond the
// header and the control information; a damaged frame whose lengths do not add up
// has none.
uint64_t TextBytes(const unsigned char* lengths) {
  const int64_t text = int64_t{LoadLe32(lengths)} - int64_t{squish::kMsgHeaderSize} - int64_t{LoadLe32(lengths + 4)};
  return text > 0 ? static_cast<uint64_t>(text) : 0;
}

// With the extra tally, the bytes from the frame's lengths to the end of the subject
// are taken in one piece. They lie before the arrival stamp, which has been read.
constexpr size_t kExtraFirst = squish::kFrameLength;
constexpr size_t kExtraBytes = kSubject + squish::kSubjectBytes - kExtraFirst;
constexpr size_t kLengths = squish::kFrameMsgLength - kExtraFirst;
constexpr size_t kControl = squish::kFrameHeaderSize + squish::kMsgHeaderSize;

// The facts of the frame's control information and text: the bytes its message length
// gives beyond the header, as far as its room and the file hold them. False when the
// file does not hold them.
bool ReadFrameText(BlockReader& reader, uint32_t frame, const unsigned char* head, TextFacts& facts) {
  const uint32_t room = LoadLe32(head + (squish::kFrameLength - kExtraFirst));
  const uint32_t used = std::min(LoadLe32(head + kLengths), room);
  if (used <= squish::kMsgHeaderSize) {
    facts = ReadTextFacts({});
    return true;
  }
  const size_t n = used - squish::kMsgHeaderSize;
  const size_t control = std::min<size_t>(LoadLe32(head + kLengths + 4), n);
  const unsigned char* bytes = reader.Get(uint64_t{frame} + kControl, n);
  if (bytes == nullptr) return false;
  const std::string_view all(reinterpret_cast<const char*>(bytes), n);
  facts = ReadTextFacts({.control = all.substr(0, control), .text = all.substr(control)});
  return true;
}

// Counts a newer message: its day from the arrival stamp, its writer from the from-name
// field, which is read only now, for the newer messages alone.
[[nodiscard]] bool TallyMessage(BlockReader& reader, uint32_t frame, uint32_t arrived, WriterList& writers,
                                DayTally& days, ExtraTally* extra) {
  const unsigned char* head = extra != nullptr ? reader.Get(uint64_t{frame} + kExtraFirst, kExtraBytes) : nullptr;
  const unsigned char* from = head != nullptr ? head + (kFromName - kExtraFirst)
                                              : reader.Get(uint64_t{frame} + kFromName, kNameBytes + 1);
  if (from == nullptr) return false;
  days.Count(static_cast<int>((arrived >> 9) & 0x7F) + 80, static_cast<int>((arrived >> 5) & 0x0F),
             static_cast<int>(arrived & 0x1F));
  if (head == nullptr) {
    writers.TallyField(from);
    return true;
  }
  const uint64_t writer = writers.TallyField(from, TextBytes(head + kLengths));
  // The text may lie outside the block the header came from; the header is asked
  // for again after it, which for a map costs nothing.
  TextFacts facts;
  const bool text_read = ReadFrameText(reader, frame, head, facts);
  head = reader.Get(uint64_t{frame} + kExtraFirst, kExtraBytes);
  if (head == nullptr) return false;
  extra->Count({.arrived = (arrived >> 16) | (arrived << 16),
                .to = {reinterpret_cast<const char*>(head + (kTo - kExtraFirst)), kNameBytes},
                .subject = {reinterpret_cast<const char*>(head + (kSubject - kExtraFirst)), squish::kSubjectBytes},
                .from = {reinterpret_cast<const char*>(head + (kFromName - kExtraFirst)), kNameBytes},
                .text = text_read ? &facts : nullptr,
                .writer = writer});
  return true;
}

}  // namespace

WalkResult WalkSquishData(ByteSource& data, CountedStamps counted, WriterList& writers,
                          DayTally& days, ExtraTally* extra) {
  WalkResult result;
  BlockReader reader(data);
  const unsigned char* header = reader.Get(0, kCountOffset + 4);
  if (header == nullptr) {
    result.damaged = true;
    return result;
  }
  result.count = static_cast<int32_t>(LoadLe32(header + kCountOffset));
  if (result.count == 0) return result;
  header = reader.Get(0, kFirstFrameOffset + 4);
  if (header == nullptr) {
    result.damaged = true;
    return result;
  }
  int32_t frame_offset = static_cast<int32_t>(LoadLe32(header + kFirstFrameOffset));
  if (frame_offset == 0) {
    result.damaged = true;
    return result;
  }
  VisitedFrames visited;
  while (frame_offset != 0) {
    const uint32_t offset = static_cast<uint32_t>(frame_offset);
    if (frame_offset < 0 || !visited.Visit(offset)) {
      result.damaged = true;
      break;
    }
    // A frame counts only when every byte up to its arrival stamp could be read.
    const unsigned char* link = reader.Get(offset, kNextFrame + 4);
    const int32_t next = link == nullptr ? 0 : static_cast<int32_t>(LoadLe32(link + kNextFrame));
    const unsigned char* stamp = link == nullptr ? nullptr : reader.Get(uint64_t{offset} + kArrived, 4);
    if (stamp == nullptr) {
      result.damaged = true;
      break;
    }
    const uint32_t arrived = LoadLe32(stamp);
    reader.Ahead(offset, static_cast<uint32_t>(next), extra != nullptr);
    frame_offset = next;
    if (counted.Counts(StampFromMessageDate(stamp)) && !TallyMessage(reader, offset, arrived, writers, days, extra)) {
      result.damaged = true;
      break;
    }
  }
  if (!data.intact()) result.damaged = true;
  return result;
}

}  // namespace vuno::scan
