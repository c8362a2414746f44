// Lays out a JAM base from a list of messages. The encoding is written from the format
// description, never from the product's writer, so that a fixture and the code under
// test cannot share a wrong constant.
#include "testing/jam_builder.h"

#include "common/le_bytes.h"

namespace vuno::testing {

namespace {

constexpr size_t kFixedSize = 1024;
constexpr size_t kPartSize = 76;

// Grows the buffer with zeros when needed, so Build can use it both to fill the fixed header and
// to append index records.
void Put32(Bytes& b, size_t at, uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4, 0);
  StoreLe32(b.data() + at, v);
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// One header in file order: the fixed part and subfields of a message.
struct Record {
  const JamMessage* message;
  std::vector<JamSubfield> subfields;
  bool deleted;
};

void AppendRecord(Bytes& jhr, const Record& r, uint32_t number, uint32_t text_offset, uint32_t text_length) {
  const JamMessage& m = *r.message;
  uint32_t sub_length = 0;
  // A subfield takes 8 bytes of ids and length plus its data, with no padding, so one holding
  // "Anna" adds 12.
  for (const JamSubfield& s : r.subfields) sub_length += static_cast<uint32_t>(8 + s.data.size());
  const size_t at = jhr.size();
  jhr.resize(at + kPartSize, 0);
  jhr[at] = 'J';
  jhr[at + 1] = 'A';
  jhr[at + 2] = 'M';
  StoreLe16(jhr.data() + at + 4, 1);
  // Seventeen words from byte 8 end at 8 + 4 * 17 = 76, exactly kPartSize. Their order is the file
  // layout: the text offset lands at 60 and the text length at 64. The message's own text_offset
  // is not used.
  const uint32_t fields[] = {sub_length, m.times_read, m.msgid_crc, m.reply_crc, m.reply_to, m.reply_1st,
                             m.reply_next, m.date_written, m.date_received, m.date_processed,
                             m.message_number != 0 ? m.message_number : number,
                             m.attribute | (r.deleted ? kJamDeleted : 0), m.attribute2, text_offset,
                             text_length, m.password_crc, m.cost};
  for (size_t i = 0; i < std::size(fields); ++i) StoreLe32(jhr.data() + at + 8 + 4 * i, fields[i]);
  for (const JamSubfield& s : r.subfields) {
    // Kept as an offset, not a pointer, because each resize or insert may move the buffer.
    const size_t sub = jhr.size();
    jhr.resize(sub + 8, 0);
    StoreLe16(jhr.data() + sub, s.lo_id);
    StoreLe16(jhr.data() + sub + 2, s.hi_id);
    StoreLe32(jhr.data() + sub + 4, static_cast<uint32_t>(s.data.size()));
    jhr.insert(jhr.end(), s.data.begin(), s.data.end());
  }
}

}  // namespace

// Counts whole days year by year and month by month, then adds the time. For 1 March 2000,
// 12:30:15, that is 10957 days to the new year plus 31 + 29, so 11017 * 86400 + 45015 = 951913815.
// Month and day count from 1.
uint32_t JamDate(int year, int month, int day, int hour, int minute, int second) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int64_t days = 0;
  for (int y = 1970; y < year; ++y) days += IsLeap(y) ? 366 : 365;
  for (int m = 1; m < month; ++m) days += kDays[m - 1] + (m == 2 && IsLeap(year) ? 1 : 0);
  days += day - 1;
  return static_cast<uint32_t>(days * 86400 + hour * 3600 + minute * 60 + second);
}

uint32_t JamCrc(std::string_view text, bool lower) {
  uint32_t crc = 0xFFFFFFFF;
  for (char ch : text) {
    // Goes through unsigned char, since a negative char would be sign-extended and disturb the
    // upper bits of the CRC too.
    unsigned char c = static_cast<unsigned char>(ch);
    if (lower && c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ ((crc & 1) != 0 ? 0xEDB88320u : 0);
  }
  return crc;
}

std::optional<std::string> JamMessage::Subfield(uint16_t lo_id) const {
  for (const JamSubfield& s : subfields) {
    if (s.lo_id == lo_id) return s.data;
  }
  return std::nullopt;
}

JamMessage JamEchoMessage(const std::string& from, uint32_t processed) {
  JamMessage m;
  m.date_written = processed;
  m.date_processed = processed;
  m.attribute = kJamTypeEcho;
  // The MSGID is made from the time, so messages that must differ in it need different `processed`
  // values. Its CRC is taken over the same text that the subfield stores.
  const std::string msgid = "2:9999/9999 " + std::to_string(processed);
  m.msgid_crc = JamCrc(msgid, true);
  m.subfields = {{jam_id::kSenderName, 0, from}, {jam_id::kReceiverName, 0, "All"},
                 {jam_id::kSubject, 0, "Test"}, {jam_id::kMsgId, 0, msgid}};
  m.text = "Hello\r";
  return m;
}

bool JamBase::Write(const std::string& base_path, SuffixCase suffix) const {
  const bool upper = suffix == SuffixCase::kUpper;
  return WriteBytesFile(base_path + (upper ? ".JHR" : ".jhr"), jhr) &&
         WriteBytesFile(base_path + (upper ? ".JDT" : ".jdt"), jdt) &&
         WriteBytesFile(base_path + (upper ? ".JDX" : ".jdx"), jdx) &&
         WriteBytesFile(base_path + (upper ? ".JLR" : ".jlr"), jlr);
}

JamBuilder& JamBuilder::Add(JamMessage message) {
  entries_.push_back({std::move(message), false, false, false, {}});
  return *this;
}

JamBuilder& JamBuilder::AddDeleted(JamMessage message, bool keep_index) {
  entries_.push_back({std::move(message), true, keep_index, false, {}});
  return *this;
}

// Only notes the change; Build writes the copy. `index` is the position in entries_, where a gap
// takes a place as well, and at() throws for one not added yet.
JamBuilder& JamBuilder::Regrow(size_t index, JamSubfield extra) {
  entries_.at(index).regrown.push_back(std::move(extra));
  regrow_order_.push_back(index);
  return *this;
}

JamBuilder& JamBuilder::AddGap() {
  entries_.push_back({{}, false, false, true, {}});
  return *this;
}

JamBuilder& JamBuilder::SetBaseMessageNumber(uint32_t number) {
  base_number_ = number;
  return *this;
}
JamBuilder& JamBuilder::SetUpdateCounter(uint32_t counter) {
  counter_ = counter;
  return *this;
}
JamBuilder& JamBuilder::SetDateCreated(uint32_t date) {
  created_ = date;
  return *this;
}
JamBuilder& JamBuilder::SetHighWater(uint32_t value) {
  high_water_ = value;
  return *this;
}
JamBuilder& JamBuilder::SetActiveField(uint32_t value) {
  active_ = value;
  return *this;
}

// Works in passes that must keep their order: texts first, so that each header knows its text
// offset; then the first headers; then the regrown copies, which land at the end of the file; and
// the index last, when header_at holds the final offsets.
JamBase JamBuilder::Build() const {
  JamBase base;
  base.jhr.assign(kFixedSize, 0);
  base.jhr[0] = 'J';
  base.jhr[1] = 'A';
  base.jhr[2] = 'M';
  uint32_t live = 0;
  for (const Entry& e : entries_) live += !e.gap && !e.deleted ? 1 : 0;
  Put32(base.jhr, 4, created_);
  Put32(base.jhr, 8, counter_);
  Put32(base.jhr, 12, active_.value_or(live));
  Put32(base.jhr, 16, JamCrc("", false));
  Put32(base.jhr, 20, base_number_);
  Put32(base.jhr, 24, high_water_);

  // Each message's text, then its first header, in the order added.
  std::vector<uint32_t> text_offsets(entries_.size(), 0);
  std::vector<uint32_t> header_at(entries_.size(), 0xFFFFFFFF);
  std::vector<size_t> copies(entries_.size(), 0);  // regrown copies written so far
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    if (e.gap) continue;
    // A deleted message gets the offset where the next text starts but adds no bytes. Regrown
    // copies reuse the offset, so a text is stored once.
    text_offsets[i] = static_cast<uint32_t>(base.jdt.size());
    if (!e.deleted) base.jdt.insert(base.jdt.end(), e.message.text.begin(), e.message.text.end());
  }
  // Writes entry i with the first extra_count of its regrown subfields. The number passed is the
  // base number plus i, matching the position of its index record.
  auto write = [&](size_t i, size_t extra_count, bool deleted) {
    const Entry& e = entries_[i];
    Record r{&e.message, e.message.subfields, deleted};
    r.subfields.insert(r.subfields.end(), e.regrown.begin(),
                       e.regrown.begin() + static_cast<std::ptrdiff_t>(extra_count));
    const uint32_t at = static_cast<uint32_t>(base.jhr.size());
    AppendRecord(base.jhr, r, base_number_ + static_cast<uint32_t>(i), text_offsets[i],
                 e.deleted ? 0 : static_cast<uint32_t>(e.message.text.size()));
    base.header_offsets.push_back(at);
    return at;
  };
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].gap) continue;
    header_at[i] = write(i, 0, entries_[i].deleted || !entries_[i].regrown.empty());
  }
  for (size_t i : regrow_order_) {
    // Each rewrite carries one more subfield, and only the last can stay live. Regrown twice, a
    // live message leaves copies with 0, 1 and 2 extras, the first two deleted, and header_at ends
    // at the third.
    ++copies[i];
    const bool last = copies[i] == entries_[i].regrown.size();
    header_at[i] = write(i, copies[i], entries_[i].deleted || !last);
  }
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    // Gaps get a record too, since a record's position gives the message number: with base number
    // 40, record 4 stands for 44.
    const bool blank = e.gap || (e.deleted && !e.keep_index);
    const auto receiver = e.message.Subfield(jam_id::kReceiverName);
    const size_t at = base.jdx.size();
    Put32(base.jdx, at, blank ? 0xFFFFFFFF : JamCrc(receiver.value_or(""), true));
    Put32(base.jdx, at + 4, blank ? 0xFFFFFFFF : header_at[i]);
  }
  return base;
}

}  // namespace vuno::testing
