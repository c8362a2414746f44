/*
 * Decodes JAM bytes into structures and judges whether a base holds together. ReadJam walks the
 * header file from byte 1024, where each header's length gives the start of the next, and reads
 * the index separately; JamRead then joins the two by header offset. JamProblems runs the same
 * decoding and checks the links between header, index and text files, while HeadersToComplete
 * picks out headers that were written but not yet indexed. A header that cannot be decoded ends
 * the walk.
 */
#include "testing/jam_reader.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "common/le_bytes.h"

namespace vuno::testing {

namespace {

constexpr size_t kFixedSize = 1024;
constexpr size_t kPartSize = 76;

// The size test comes first so that the four byte reads stay inside the buffer; the fourth byte
// must be zero.
bool Signature(const Bytes& b, size_t at) {
  return b.size() >= at + 4 && b[at] == 'J' && b[at + 1] == 'A' && b[at + 2] == 'M' && b[at + 3] == 0;
}

uint32_t Le32(const Bytes& b, size_t at) { return LoadLe32(b.data() + at); }

Bytes ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Decodes the header at `at`; false when it is cut or its subfields do not fill it.
bool DecodeHeader(const Bytes& jhr, const Bytes& jdt, size_t at, JamReadHeader* out, size_t* next) {
  if (jhr.size() < at + kPartSize || !Signature(jhr, at)) return false;
  JamMessage& m = out->message;
  const uint32_t sub_length = Le32(jhr, at + 8);
  uint32_t* fields[] = {&m.times_read, &m.msgid_crc, &m.reply_crc, &m.reply_to, &m.reply_1st,
                        &m.reply_next, &m.date_written, &m.date_received, &m.date_processed,
                        &m.message_number, &m.attribute, &m.attribute2, &m.text_offset};
  // Thirteen words, from byte 12 up to 64, in the order AppendRecord writes them; this list and
  // the file layout must stay in step.
  for (size_t i = 0; i < std::size(fields); ++i) *fields[i] = Le32(jhr, at + 12 + 4 * i);
  const uint32_t text_length = Le32(jhr, at + 64);
  m.password_crc = Le32(jhr, at + 68);
  m.cost = Le32(jhr, at + 72);
  // Summed in 64 bits, so that a huge stored length cannot wrap round and pass the test below.
  const uint64_t end = uint64_t{at} + kPartSize + sub_length;
  if (end > jhr.size()) return false;
  uint64_t p = at + kPartSize;
  while (p < end) {
    if (end - p < 8) return false;
    const uint32_t length = Le32(jhr, p + 4);
    // Subtracting from what is left avoids an overflow. With 10 bytes left, a data length of 2
    // fills them exactly and 3 is refused.
    if (length > end - p - 8) return false;
    JamSubfield s;
    s.lo_id = LoadLe16(jhr.data() + p);
    s.hi_id = LoadLe16(jhr.data() + p + 2);
    s.data.assign(jhr.begin() + static_cast<std::ptrdiff_t>(p + 8),
                  jhr.begin() + static_cast<std::ptrdiff_t>(p + 8 + length));
    m.subfields.push_back(std::move(s));
    p += 8 + length;
  }
  // A text reaching outside the .JDT does not fail the header: the text stays empty here, and
  // JamProblems reports it if the header is live.
  if (uint64_t{m.text_offset} + text_length <= jdt.size()) {
    m.text.assign(jdt.begin() + m.text_offset, jdt.begin() + m.text_offset + text_length);
  }
  out->offset = static_cast<uint32_t>(at);
  out->deleted = (m.attribute & kJamDeleted) != 0;
  out->text_length = text_length;
  *next = static_cast<size_t>(end);
  return true;
}

}  // namespace

std::vector<JamMessage> JamRead::Indexed() const {
  // A record that points at no decoded header is skipped below, so the result can be shorter than
  // the number of records that are not blank.
  std::map<uint32_t, const JamMessage*> by_offset;
  for (const JamReadHeader& h : headers) by_offset[h.offset] = &h.message;
  std::vector<JamMessage> out;
  for (const JamIndexRecord& r : index) {
    if (r.blank()) continue;
    const auto it = by_offset.find(r.header_offset);
    if (it != by_offset.end()) out.push_back(*it->second);
  }
  return out;
}

std::vector<JamMessage> JamRead::Live() const {
  std::vector<JamMessage> out;
  for (const JamReadHeader& h : headers) {
    if (!h.deleted) out.push_back(h.message);
  }
  return out;
}

JamRead ReadJam(const Bytes& jhr, const Bytes& jdt, const Bytes& jdx) {
  JamRead read;
  if (jhr.size() >= kFixedSize) {
    read.fixed.signature = Signature(jhr, 0);
    read.fixed.date_created = Le32(jhr, 4);
    read.fixed.update_counter = Le32(jhr, 8);
    read.fixed.active = Le32(jhr, 12);
    read.fixed.password_crc = Le32(jhr, 16);
    read.fixed.base_number = Le32(jhr, 20);
    read.fixed.reserved.assign(jhr.begin() + 24, jhr.begin() + kFixedSize);
    size_t at = kFixedSize;
    // After a header that cannot be decoded nothing tells where the next one starts, so the walk
    // stops there. A decoded header moves `at` on by at least 76 bytes, so the loop ends.
    for (;;) {
      if (at == jhr.size()) {
        read.headers_end_cleanly = true;
        break;
      }
      JamReadHeader h;
      size_t next = 0;
      if (!DecodeHeader(jhr, jdt, at, &h, &next)) break;
      read.headers.push_back(std::move(h));
      at = next;
    }
  }
  for (size_t at = 0; at + 8 <= jdx.size(); at += 8) read.index.push_back({Le32(jdx, at), Le32(jdx, at + 4)});
  return read;
}

std::vector<JamReadHeader> HeadersToComplete(const JamRead& read, uint64_t jdt_size) {
  // Stays empty when no record holds an offset, and then every header is a candidate.
  std::optional<uint32_t> highest;
  for (const JamIndexRecord& r : read.index) {
    if (r.header_offset != 0xFFFFFFFF) highest = std::max(highest.value_or(0), r.header_offset);
  }
  std::vector<const JamReadHeader*> after;
  for (const JamReadHeader& h : read.headers) {
    if (!highest || h.offset > *highest) after.push_back(&h);
  }
  std::vector<JamReadHeader> complete;
  for (size_t i = 0; i < after.size(); ++i) {
    const JamReadHeader& h = *after[i];
    // A text must end before the start of any later candidate's text, deleted candidates included.
    // With a .JDT of 100 bytes, a text at 40 of length 20 fails when a later one starts at 50,
    // since 60 > 50.
    uint64_t room = jdt_size;
    for (size_t j = i + 1; j < after.size(); ++j) {
      if (after[j]->text_length != 0) room = std::min<uint64_t>(room, after[j]->message.text_offset);
    }
    // The number must follow on from the index and the headers already accepted: base 40 and 5
    // records ask for 45, then 46. A header left out does not advance it, so a 46 after a refused
    // 45 is left out too.
    if (h.deleted || uint64_t{h.message.text_offset} + h.text_length > room ||
        h.message.message_number != uint64_t{read.fixed.base_number} + read.index.size() + complete.size()) {
      continue;
    }
    complete.push_back(h);
  }
  return complete;
}

std::vector<std::string> JamProblems(const Bytes& jhr, const Bytes& jdt, const Bytes& jdx) {
  std::vector<std::string> problems;
  if (jhr.size() < kFixedSize) return {"header file shorter than its fixed header"};
  const JamRead read = ReadJam(jhr, jdt, jdx);
  if (!read.fixed.signature) problems.push_back("no signature in the fixed header");
  if (!read.headers_end_cleanly) {
    // Works out again where the walk stopped: the end of the last decoded header, or 1024 when
    // there was none.
    const size_t at = read.headers.empty() ? kFixedSize
                                           : read.headers.back().offset + kPartSize + Le32(jhr, read.headers.back().offset + 8);
    problems.push_back("the header at " + std::to_string(at) + " cannot be read whole");
  }
  if (jdx.size() % 8 != 0) problems.push_back("index size " + std::to_string(jdx.size()) + " not a multiple of 8");
  std::map<uint32_t, const JamReadHeader*> by_offset;
  for (const JamReadHeader& h : read.headers) by_offset[h.offset] = &h;
  for (size_t i = 0; i < read.index.size(); ++i) {
    const JamIndexRecord& r = read.index[i];
    if (r.blank()) continue;
    const std::string what = "index record " + std::to_string(i);
    const auto it = by_offset.find(r.header_offset);
    if (it == by_offset.end()) {
      problems.push_back(what + " points at no header");
      continue;
    }
    const JamReadHeader& h = *it->second;
    if (h.deleted) problems.push_back(what + " points at a deleted header");
    if (h.message.message_number != read.fixed.base_number + i) {
      problems.push_back(what + " points at message number " + std::to_string(h.message.message_number));
    }
    if (r.receiver_crc != JamCrc(h.message.Subfield(jam_id::kReceiverName).value_or(""), true)) {
      problems.push_back(what + " has the wrong receiver CRC");
    }
  }
  for (const JamReadHeader& h : read.headers) {
    if (h.deleted) continue;
    if (uint64_t{h.message.text_offset} + Le32(jhr, h.offset + 64) > jdt.size()) {
      problems.push_back("the text of the header at " + std::to_string(h.offset) + " lies outside the text file");
    }
  }
  return problems;
}

JamBase ReadJamFiles(const std::string& base_path, SuffixCase suffix) {
  const bool upper = suffix == SuffixCase::kUpper;
  JamBase base;
  base.jhr = ReadWhole(base_path + (upper ? ".JHR" : ".jhr"));
  base.jdt = ReadWhole(base_path + (upper ? ".JDT" : ".jdt"));
  base.jdx = ReadWhole(base_path + (upper ? ".JDX" : ".jdx"));
  base.jlr = ReadWhole(base_path + (upper ? ".JLR" : ".jlr"));
  return base;
}

}  // namespace vuno::testing
