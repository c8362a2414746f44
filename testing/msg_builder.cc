/*
 * Turns MsgFields into the bytes of one message file and back, and offers an in-memory message
 * directory for code that reads through MessageDirectory and MessageFile. BuildMsgFile and
 * ReadMsgFile share one layout, a fixed header followed by the text, and have to change together.
 * The directory keeps names and contents side by side under one index. Its Open hands out a
 * MemoryFile that reads the stored bytes in place, and counters record the opens and the
 * read-ahead hints.
 */
#include "testing/msg_builder.h"

#include <algorithm>
#include <stdexcept>

namespace vuno::testing {

namespace {

// Packs year - 1980 from bit 9, the month from bit 5 and the day from bit 0, so 1 March 1995 is 15
// * 512 + 3 * 32 + 1 = 7777. Years 1980 to 2107 fit.
uint16_t DateWord(int year, int month, int day) {
  return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
// Seconds are halved to fit five bits, so an odd second is lost: 12:30:15 stores 7, which stands
// for 14.
uint16_t TimeWord(int hour, int minute, int second) {
  return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}
std::array<unsigned char, 4> Words(uint16_t first, uint16_t second) {
  return {static_cast<unsigned char>(first & 0xFF), static_cast<unsigned char>(first >> 8),
          static_cast<unsigned char>(second & 0xFF), static_cast<unsigned char>(second >> 8)};
}

// Throws instead of cutting, since a longer text would run into the next field. A text of exactly
// `width` has no zero after it.
void PutText(Bytes& bytes, size_t offset, size_t width, const std::string& text) {
  if (text.size() > width) throw std::length_error("field too long: " + text);
  PatchBytes(bytes, offset, text);
}

std::string TextAt(const Bytes& bytes, size_t offset, size_t width) {
  std::string text(reinterpret_cast<const char*>(bytes.data() + offset), width);
  // Without a zero in the field, find gives npos and the whole width is kept.
  return text.substr(0, text.find('\0'));
}

uint16_t WordAt(const Bytes& bytes, size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

}  // namespace

std::array<unsigned char, 4> MsgStamp(int year, int month, int day, int hour, int minute, int second) {
  return Words(DateWord(year, month, day), TimeWord(hour, minute, second));
}

std::array<unsigned char, 4> MsgStampTimeFirst(int year, int month, int day, int hour, int minute, int second) {
  return Words(TimeWord(hour, minute, second), DateWord(year, month, day));
}

Bytes BuildMsgFile(const MsgFields& f) {
  Bytes bytes(kMsgHeader, 0);
  PutText(bytes, 0, 36, f.from);
  PutText(bytes, 36, 36, f.to);
  PutText(bytes, 72, 72, f.subject);
  PutText(bytes, 144, 20, f.ascii_date);
  PatchLe16(bytes, 164, f.times_read);
  PatchLe16(bytes, 166, f.dest_node);
  PatchLe16(bytes, 168, f.orig_node);
  PatchLe16(bytes, 170, f.cost);
  PatchLe16(bytes, 172, f.orig_net);
  PatchLe16(bytes, 174, f.dest_net);
  PatchBytes(bytes, 176, std::string(f.written.begin(), f.written.end()));
  PatchBytes(bytes, 180, std::string(f.arrived.begin(), f.arrived.end()));
  PatchLe16(bytes, 184, f.reply_to);
  PatchLe16(bytes, 186, f.attribute);
  PatchLe16(bytes, 188, f.next_reply);
  // Added as it is, with no closing zero; a caller that wants one puts it in `text`.
  bytes.insert(bytes.end(), f.text.begin(), f.text.end());
  return bytes;
}

MsgFields MsgEcho(const std::string& from, int year, int month, int day, int hour, int minute) {
  MsgFields f;
  f.from = from;
  // Written a day before it arrived, except on the 1st, where both dates are the same so that no
  // month has to be crossed.
  f.written = MsgStamp(year, month, day > 1 ? day - 1 : day, hour, minute, 0);
  f.arrived = MsgStamp(year, month, day, hour, minute, 0);
  f.text = "\x01MSGID: 2:240/1 12345678\rHello\r";
  // Appended separately because the literal's own closing zero is not copied by the assignment.
  f.text.push_back('\0');
  return f;
}

std::optional<MsgFields> ReadMsgFile(const Bytes& bytes) {
  if (bytes.size() < kMsgHeader) return std::nullopt;
  MsgFields f;
  f.from = TextAt(bytes, 0, 36);
  f.to = TextAt(bytes, 36, 36);
  f.subject = TextAt(bytes, 72, 72);
  f.ascii_date = TextAt(bytes, 144, 20);
  f.times_read = WordAt(bytes, 164);
  f.dest_node = WordAt(bytes, 166);
  f.orig_node = WordAt(bytes, 168);
  f.cost = WordAt(bytes, 170);
  f.orig_net = WordAt(bytes, 172);
  f.dest_net = WordAt(bytes, 174);
  for (size_t i = 0; i < 4; ++i) {
    f.written[i] = bytes[176 + i];
    f.arrived[i] = bytes[180 + i];
  }
  f.reply_to = WordAt(bytes, 184);
  f.attribute = WordAt(bytes, 186);
  f.next_reply = WordAt(bytes, 188);
  f.text.assign(bytes.begin() + kMsgHeader, bytes.end());
  return f;
}

namespace {

// Borrows the bytes and the counter from the directory, so it must not outlive them.
class MemoryFile : public MessageFile {
 public:
  MemoryFile(const Bytes& bytes, std::optional<LocalTime> born, bool cold, int& advised)
      : bytes_(bytes), born_(born), cold_(cold), advised_(advised) {}
  std::optional<size_t> ReadCachedAt(uint64_t offset, unsigned char* dst, size_t n) override {
    // Nullopt says the data is not cached, unlike 0, which ReadAt gives at the end of the data.
    if (cold_) return std::nullopt;
    return ReadAt(offset, dst, n);
  }
  void WillRead(size_t) override { ++advised_; }
  size_t ReadAt(uint64_t offset, unsigned char* dst, size_t n) override {
    // Tested before the subtraction, which would wrap for an offset past the end. Of 10 bytes, a
    // read of 5 at offset 8 gives 2.
    if (offset >= bytes_.size()) return 0;
    const size_t got = std::min<size_t>(n, bytes_.size() - offset);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), got, dst);
    return got;
  }
  std::optional<LocalTime> BirthTime() override { return born_; }

 private:
  const Bytes& bytes_;
  std::optional<LocalTime> born_;
  bool cold_;
  int& advised_;
};

}  // namespace

MemoryMessageDirectory& MemoryMessageDirectory::Add(const std::string& name, Bytes bytes, int64_t modified,
                                                    std::optional<LocalTime> born) {
  names_.push_back(name);
  entries_.push_back({Kind::kRegular, std::move(bytes), modified, born});
  return *this;
}

MemoryMessageDirectory& MemoryMessageDirectory::AddOther(const std::string& name, Kind kind) {
  names_.push_back(name);
  entries_.push_back({kind, {}, 0, std::nullopt});
  return *this;
}

std::optional<int64_t> MemoryMessageDirectory::ModifiedTime(size_t index) {
  const Entry& entry = entries_.at(index);
  if (entry.kind == Kind::kOther) return std::nullopt;
  return entry.modified;
}

MessageDirectory::Opened MemoryMessageDirectory::Open(size_t index) {
  const Entry& entry = entries_.at(index);
  // Counted before the kind is looked at, so opens that fail count too.
  ++opens_[names_[index]];
  switch (entry.kind) {
    case Kind::kOther:
      return {Opened::Status::kNotRegular, nullptr};
    case Kind::kUnreadable:
      return {Opened::Status::kFailed, nullptr};
    case Kind::kRegular:
      break;
  }
  return {Opened::Status::kOpened, std::make_unique<MemoryFile>(entry.bytes, entry.born, cold_, advised_)};
}

int MemoryMessageDirectory::opens(const std::string& name) const {
  const auto it = opens_.find(name);
  return it == opens_.end() ? 0 : it->second;
}

}  // namespace vuno::testing
