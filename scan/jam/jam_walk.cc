#include "scan/jam/jam_walk.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/jam_format.h"
#include "common/le_bytes.h"
#include "scan/message_text.h"
#include "scan/squish/squish_walk.h"

namespace vuno::scan {

namespace {

// Serves byte ranges of a walk that only moves forward: views of a mapped file as
// they are, other sources through one block read per block of the file.
class ForwardReader {
 public:
  explicit ForwardReader(ByteSource& source) : source_(source), views_(source.has_views()), in_place_(source) {
    if (!views_) Reserve(std::max(source.PreferredReadSize(), jam::kFixedHeaderSize));
  }

  // The `n` bytes at `offset`, or null when the source does not deliver them all.
  // Valid until the next call.
  const unsigned char* Get(uint64_t offset, size_t n) {
    if (views_) return in_place_.View(offset, n);
    if (offset >= start_ && offset - start_ <= length_ && n <= length_ - (offset - start_)) {
      return block_.get() + (offset - start_);
    }
    if (n > capacity_) {
      if (!source_.MayHold(offset, n)) return nullptr;
      Reserve(n);
    }
    start_ = offset;
    length_ = source_.ReadAt(offset, block_.get(), capacity_);
    return length_ >= n ? block_.get() : nullptr;
  }

 private:
  void Reserve(size_t n) {
    block_ = std::make_unique<unsigned char[]>(n);
    capacity_ = n;
    length_ = 0;
  }

  ByteSource& source_;
  bool views_;
  InPlaceViews in_place_;
  std::unique_ptr<unsigned char[]> block_;
  size_t capacity_ = 0;
  uint64_t start_ = 0;
  size_t length_ = 0;
};

// A header up to this size (fixed part and subfields) is taken in one piece; a larger
// one, which only damage or an odd writer makes, is stepped through subfield by
// subfield, so no huge piece is ever asked for.
constexpr uint64_t kWholeHeaderLimit = 64 * 1024;
// Where the size is known, this much is asked for at once, which holds a whole
// header of the usual size, so it costs one request instead of two.
constexpr uint64_t kHeaderProbe = 512;

bool HasSignature(const unsigned char* p) {
  static const uint32_t kSignatureWord = LoadLe32(jam::kSignature);
  return LoadLe32(p) == kSignatureWord;
}

// The stamps of a walk's dates. Messages of one day follow each other, so the calendar
// day is worked out once per day, not once per message.
class DateStamps {
 public:
  PackedStamp Of(uint32_t seconds) {
    constexpr uint32_t kDay = 86400;
    const uint32_t day = seconds / kDay;
    if (day != day_) {
      day_ = day;
      date_ = jam::StampOfDate(day * kDay);
    }
    if (date_ == 0) return 0;
    const uint32_t in_day = seconds % kDay;
    return date_ | ((in_day / 3600) << 11) | ((in_day / 60 % 60) << 5) | (in_day % 60 / 2);
  }

 private:
  uint32_t day_ = 0xFFFFFFFF;  // no date falls on it: seconds / 86400 stays below
  PackedStamp date_ = 0;
};

// A subfield found while the subfields are stepped over: where its data lies, and the
// data in place when the header was taken whole. Read only once noted as present.
struct Found {
  uint64_t offset;
  uint32_t length;
  const unsigned char* data;
};

// The subfields a newer message needs: the sender's name, and for the extra tally the
// receiver's name and the subject; the first of each kind counts. Only the presence
// bits are set up front: the walk meets one per header, and most are never read.
struct Subfields {
  enum : uint8_t { kName = 1, kTo = 2, kSubject = 4, kPid = 8, kMsgId = 16, kOAddress = 32 };
  // The kinds of subfield to note, one bit per subfield id: the sender's name alone
  // without the extra tally, so that every other subfield costs one test.
  static constexpr uint32_t kNameOnly = uint32_t{1} << jam::kSubSenderName;
  static constexpr uint32_t kAll = kNameOnly | uint32_t{1} << jam::kSubReceiverName |
                                   uint32_t{1} << jam::kSubSubject | uint32_t{1} << jam::kSubPid |
                                   uint32_t{1} << jam::kSubMsgId | uint32_t{1} << jam::kSubOAddress;
  uint32_t wanted;
  uint8_t present = 0;
  Found name;
  Found to;
  Found subject;
  Found pid;
  Found msgid;
  Found oaddress;

  explicit Subfields(uint32_t wanted_ids) : wanted(wanted_ids) {}  // leaves the Found slots unset
  Subfields(const Subfields&) = delete;
  Subfields& operator=(const Subfields&) = delete;

  void Note(uint16_t id, uint64_t offset, uint32_t length, const unsigned char* data) {
    if (id >= 32 || ((wanted >> id) & 1) == 0) return;
    const uint8_t bit = id == jam::kSubSenderName     ? kName
                        : id == jam::kSubReceiverName ? kTo
                        : id == jam::kSubSubject      ? kSubject
                        : id == jam::kSubPid          ? kPid
                        : id == jam::kSubMsgId        ? kMsgId
                        : id == jam::kSubOAddress     ? kOAddress
                                                      : 0;
    if (bit == 0 || (present & bit) != 0) return;
    present |= bit;
    *Slot(bit) = {offset, length, data};
  }
  const Found* Get(uint8_t bit) const {
    if ((present & bit) == 0) return nullptr;
    return const_cast<Subfields*>(this)->Slot(bit);
  }

 private:
  Found* Slot(uint8_t bit) {
    switch (bit) {
      case kName: return &name;
      case kTo: return &to;
      case kSubject: return &subject;
      case kPid: return &pid;
      case kMsgId: return &msgid;
      default: return &oaddress;
    }
  }
};

// Steps over subfields held in memory: `n` bytes at `sub`, the first at `offset`. Each
// must lie wholly inside, and together they must fill them exactly.
[[nodiscard]] bool StepOverSubfieldsIn(const unsigned char* sub, uint64_t n, uint64_t offset, Subfields& found) {
  uint64_t at = 0;
  while (at < n) {
    if (n - at < jam::kSubfieldHeaderSize) return false;
    const uint32_t length = LoadLe32(sub + at + 4);
    if (length > n - at - jam::kSubfieldHeaderSize) return false;
    found.Note(LoadLe16(sub + at), offset + at + jam::kSubfieldHeaderSize, length,
               sub + at + jam::kSubfieldHeaderSize);
    at += jam::kSubfieldHeaderSize + length;
  }
  return true;
}

// The same over the subfields of [begin, end) in the file, read one by one.
[[nodiscard]] bool StepOverSubfields(ForwardReader& reader, uint64_t begin, uint64_t end, Subfields& found) {
  uint64_t at = begin;
  while (at < end) {
    if (end - at < jam::kSubfieldHeaderSize) return false;
    const unsigned char* sub = reader.Get(at, jam::kSubfieldHeaderSize);
    if (sub == nullptr) return false;
    const uint32_t length = LoadLe32(sub + 4);
    if (length > end - at - jam::kSubfieldHeaderSize) return false;
    found.Note(LoadLe16(sub), at + jam::kSubfieldHeaderSize, length, nullptr);
    at += jam::kSubfieldHeaderSize + length;
  }
  return true;
}

// A subfield's data cut to `width` and then at its first NUL, as a header field of that
// width reads; empty when there is none. Data not in place is copied into `copy`, so
// it stays valid while other bytes are read. False when it cannot be read.
[[nodiscard]] bool FieldText(ForwardReader& reader, const Found* found, size_t width, std::string& copy,
                             std::string_view* text) {
  *text = std::string_view("");  // empty, but pointing somewhere, as a field's text does
  if (found == nullptr || found->length == 0) return true;
  const size_t n = std::min<size_t>(found->length, width);
  const unsigned char* data = found->data;
  if (data == nullptr) {
    data = reader.Get(found->offset, n);
    if (data == nullptr) return false;
    copy.assign(reinterpret_cast<const char*>(data), n);
    data = reinterpret_cast<const unsigned char*>(copy.data());
  }
  const void* nul = std::memchr(data, 0, n);
  const size_t length = nul == nullptr ? n : static_cast<size_t>(static_cast<const unsigned char*>(nul) - data);
  *text = std::string_view(reinterpret_cast<const char*>(data), length);
  return true;
}

// The longest PID, MSGID or address value looked at; longer ones are cut.
constexpr size_t kKludgeValueBytes = 256;

// A subfield's value for the text facts, as FieldText gives it; none when absent.
[[nodiscard]] bool KludgeText(ForwardReader& reader, const Found* found, std::string& copy,
                              std::optional<std::string_view>& value) {
  value.reset();
  if (found == nullptr) return true;
  std::string_view text;
  if (!FieldText(reader, found, kKludgeValueBytes, copy, &text)) return false;
  value = text;
  return true;
}

// The facts of a message's text in the .JDT, with its PID, MSGID and originating
// address from the subfields. False when the subfields cannot be read; a text that
// the .JDT does not hold reads as none.
[[nodiscard]] bool ReadJamText(ForwardReader& reader, ForwardReader* texts, const Subfields& subfields,
                               uint32_t text_offset, uint32_t text_length, TextFacts& facts, bool& text_read) {
  std::string pid_copy;
  std::string msgid_copy;
  std::string address_copy;
  MessageText message;
  if (!KludgeText(reader, subfields.Get(Subfields::kPid), pid_copy, message.pid) ||
      !KludgeText(reader, subfields.Get(Subfields::kMsgId), msgid_copy, message.msgid) ||
      !KludgeText(reader, subfields.Get(Subfields::kOAddress), address_copy, message.origin_address)) {
    return false;
  }
  text_read = true;
  if (text_length != 0 && texts != nullptr) {
    const unsigned char* text = texts->Get(text_offset, text_length);
    if (text == nullptr) {
      text_read = false;
      return true;
    }
    message.text = std::string_view(reinterpret_cast<const char*>(text), text_length);
  }
  facts = ReadTextFacts(message);
  return true;
}

// Counts a newer message: its writer, the sender's name, as the first-byte rule has it;
// with the extra tally also its text length, receiver, subject and the facts of its
// text.
[[nodiscard]] bool TallyNewer(ForwardReader& reader, ForwardReader* texts, const Subfields& subfields,
                              PackedStamp stamp, uint32_t text_offset, uint32_t text_length, WriterList& writers,
                              ExtraTally* extra) {
  std::string to_copy;
  std::string subject_copy;
  std::string name_copy;
  std::string_view to;
  std::string_view subject;
  TextFacts facts;
  bool text_read = false;
  if (extra != nullptr &&
      (!FieldText(reader, subfields.Get(Subfields::kTo), kReceiverBytes, to_copy, &to) ||
       !FieldText(reader, subfields.Get(Subfields::kSubject), kSubjectBytes, subject_copy, &subject) ||
       !ReadJamText(reader, texts, subfields, text_offset, text_length, facts, text_read))) {
    return false;
  }
  std::string_view name;
  if (!FieldText(reader, subfields.Get(Subfields::kName), kNameBytes, name_copy, &name)) return false;
  const uint64_t writer = writers.TallyFromName(name, extra != nullptr ? text_length : 0);
  if (extra != nullptr) {
    extra->Count({.arrived = stamp,
                  .to = to,
                  .subject = subject,
                  .from = name,
                  .text = text_read ? &facts : nullptr,
                  .writer = writer});
  }
  return true;
}

}  // namespace

JamWalkResult WalkJamHeaders(ByteSource& headers, CountedStamps counted, WriterList& writers,
                             DayTally& days, ExtraTally* extra, ByteSource* texts) {
  JamWalkResult result;
  ForwardReader reader(headers);
  std::optional<ForwardReader> text_reader;
  if (extra != nullptr && texts != nullptr) text_reader.emplace(*texts);
  // The end as it is now: headers a tosser appends meanwhile are left for the next run.
  const std::optional<uint64_t> size = headers.Size();
  const unsigned char* fixed = reader.Get(0, jam::kFixedHeaderSize);
  if (fixed == nullptr || !HasSignature(fixed + jam::kFixedSignature)) {
    result.damaged = true;
    return result;
  }
  uint64_t at = jam::kFixedHeaderSize;
  DateStamps stamps;
  for (;;) {
    if (size ? at >= *size : reader.Get(at, 1) == nullptr) {
      if (size && at > *size) result.damaged = true;
      break;
    }
    const size_t probe =
        size && *size - at >= jam::kHeaderSize ? static_cast<size_t>(std::min(*size - at, kHeaderProbe)) : jam::kHeaderSize;
    const unsigned char* header = reader.Get(at, probe);
    if (header == nullptr || !HasSignature(header + jam::kHdrSignature)) {
      result.damaged = true;
      break;
    }
    const uint64_t begin = at + jam::kHeaderSize;
    const uint64_t end = begin + LoadLe32(header + jam::kHdrSubfieldLen);
    const bool deleted = (LoadLe32(header + jam::kHdrAttribute) & jam::kAttrDeleted) != 0;
    const uint32_t processed = LoadLe32(header + jam::kHdrDateProcessed);
    const uint32_t date = processed != 0 ? processed : LoadLe32(header + jam::kHdrDateWritten);
    const uint32_t text_length = LoadLe32(header + jam::kHdrTextLength);
    const uint32_t text_offset = LoadLe32(header + jam::kHdrTextOffset);
    if (size ? end > *size : end > begin && reader.Get(end - 1, 1) == nullptr) {
      result.damaged = true;
      break;
    }
    Subfields subfields(extra != nullptr ? Subfields::kAll : Subfields::kNameOnly);
    bool sound = false;
    if (end - at <= kWholeHeaderLimit) {
      const unsigned char* whole = end - at <= probe ? header : reader.Get(at, static_cast<size_t>(end - at));
      sound = whole != nullptr && StepOverSubfieldsIn(whole + jam::kHeaderSize, end - begin, begin, subfields);
    } else {
      sound = StepOverSubfields(reader, begin, end, subfields);
    }
    if (!sound) {
      result.damaged = true;
      break;
    }
    at = end;
    if (deleted) continue;
    ++result.count;
    const PackedStamp stamp = stamps.Of(date);
    if (counted.Counts(stamp)) {
      if (!TallyNewer(reader, text_reader ? &*text_reader : nullptr, subfields, stamp, text_offset, text_length,
                      writers, extra)) {
        --result.count;
        result.damaged = true;
        break;
      }
      days.Count(static_cast<int>((stamp >> 25) & 0x7F) + 80, static_cast<int>((stamp >> 21) & 0x0F),
                 static_cast<int>((stamp >> 16) & 0x1F));
    }
  }
  if (!headers.intact()) result.damaged = true;
  return result;
}

}  // namespace vuno::scan
