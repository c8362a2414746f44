#include "scan/jam_walk.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "common/jam_format.h"
#include "common/le_bytes.h"
#include "scan/squish_walk.h"

namespace vuno::scan {

namespace {

// Serves byte ranges of a walk that only moves forward: views of a mapped file as
// they are, other sources through one block read per block of the file.
class ForwardReader {
 public:
  explicit ForwardReader(ByteSource& source) : source_(source), views_(source.has_views()) {
    if (!views_) Reserve(std::max(source.PreferredReadSize(), jam::kFixedHeaderSize));
  }

  // The `n` bytes at `offset`, or null when the source does not deliver them all.
  // Valid until the next call.
  const unsigned char* Get(uint64_t offset, size_t n) {
    if (views_) return source_.View(offset, n);
    if (offset >= start_ && offset - start_ <= length_ && n <= length_ - (offset - start_)) {
      return block_.get() + (offset - start_);
    }
    if (n > capacity_) Reserve(n);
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

// Where the sender's name lies, found while the subfields are stepped over.
struct Subfields {
  bool sound = false;
  uint64_t name_offset = 0;
  uint32_t name_length = 0;
  bool has_name = false;
  const unsigned char* name = nullptr;  // in place, when the header was taken whole
};

// The same over subfields held in memory: `n` bytes at `sub`, the first at `offset`.
Subfields StepOverSubfieldsIn(const unsigned char* sub, uint64_t n, uint64_t offset) {
  Subfields found;
  uint64_t at = 0;
  while (at < n) {
    if (n - at < jam::kSubfieldHeaderSize) return found;
    const uint32_t length = LoadLe32(sub + at + 4);
    if (length > n - at - jam::kSubfieldHeaderSize) return found;
    if (!found.has_name && LoadLe16(sub + at) == jam::kSubSenderName) {
      found.has_name = true;
      found.name_offset = offset + at + jam::kSubfieldHeaderSize;
      found.name_length = length;
      found.name = sub + at + jam::kSubfieldHeaderSize;
    }
    at += jam::kSubfieldHeaderSize + length;
  }
  found.sound = true;
  return found;
}

// Steps over the subfields of [begin, end): each must lie wholly inside, and together
// they must fill it exactly.
Subfields StepOverSubfields(ForwardReader& reader, uint64_t begin, uint64_t end) {
  Subfields found;
  uint64_t at = begin;
  while (at < end) {
    if (end - at < jam::kSubfieldHeaderSize) return found;
    const unsigned char* sub = reader.Get(at, jam::kSubfieldHeaderSize);
    if (sub == nullptr) return found;
    const uint32_t length = LoadLe32(sub + 4);
    if (length > end - at - jam::kSubfieldHeaderSize) return found;
    if (!found.has_name && LoadLe16(sub) == jam::kSubSenderName) {
      found.has_name = true;
      found.name_offset = at + jam::kSubfieldHeaderSize;
      found.name_length = length;
    }
    at += jam::kSubfieldHeaderSize + length;
  }
  found.sound = true;
  return found;
}

// The writer of a newer message: the sender's name cut at its first NUL and to the
// width of a from-name field, which must begin with a printable byte.
[[nodiscard]] bool TallyWriter(ForwardReader& reader, const Subfields& subfields,
                               WriterList& writers) {
  if (!subfields.has_name || subfields.name_length == 0) {
    writers.Tally(kNoName);
    return true;
  }
  const size_t width = std::min<size_t>(subfields.name_length, kNameBytes);
  const unsigned char* name = subfields.name != nullptr ? subfields.name : reader.Get(subfields.name_offset, width);
  if (name == nullptr) return false;
  if (name[0] < 0x20 || name[0] > 0x7E) {
    writers.Tally(kNoName);
    return true;
  }
  const void* nul = std::memchr(name, 0, width);
  const size_t length = nul == nullptr ? width : static_cast<const unsigned char*>(nul) - name;
  writers.Tally(std::string_view(reinterpret_cast<const char*>(name), length));
  return true;
}

}  // namespace

JamWalkResult WalkJamHeaders(ByteSource& headers, PackedStamp last_run, WriterList& writers,
                             DayTally& days) {
  JamWalkResult result;
  ForwardReader reader(headers);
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
    if (size ? end > *size : end > begin && reader.Get(end - 1, 1) == nullptr) {
      result.damaged = true;
      break;
    }
    Subfields subfields;
    if (end - at <= kWholeHeaderLimit) {
      const unsigned char* whole = end - at <= probe ? header : reader.Get(at, static_cast<size_t>(end - at));
      if (whole != nullptr) subfields = StepOverSubfieldsIn(whole + jam::kHeaderSize, end - begin, begin);
    } else {
      subfields = StepOverSubfields(reader, begin, end);
    }
    if (!subfields.sound) {
      result.damaged = true;
      break;
    }
    at = end;
    if (deleted) continue;
    ++result.count;
    const PackedStamp stamp = stamps.Of(date);
    if (stamp > last_run) {
      if (!TallyWriter(reader, subfields, writers)) {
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
