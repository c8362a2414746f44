// Builds user-file records from the record layout: name at 0, the length byte at 161
// (12 for 240-byte records, 23 for 460-byte ones), delete flags at 164.
#include "testing/user_file_builder.h"

#include <algorithm>
#include <stdexcept>

#include "common/le_bytes.h"

namespace vuno::testing {

UserFileBuilder::UserFileBuilder(UserRecordSize size) : record_size_(static_cast<size_t>(size)) {}

// Builds a record on its own without touching the builder, so a name that is refused leaves the
// records already added as they were.
Bytes UserFileBuilder::Record(const std::string& name, uint16_t delflag) const {
  // The copy below has no bound of its own; a longer name would run past the name field.
  if (name.size() > kUserNameSize) throw std::length_error("user file builder: name over 36 bytes");
  Bytes r(record_size_, 0);
  std::copy(name.begin(), name.end(), r.begin() + kUserNameOffset);
  // 240 / 20 = 12 and 460 / 20 = 23.
  r[kUserStructLenOffset] = static_cast<unsigned char>(record_size_ / 20);
  StoreLe16(r.data() + kUserDelFlagOffset, delflag);
  return r;
}

UserFileBuilder& UserFileBuilder::Add(const std::string& name, uint16_t delflag) {
  const Bytes r = Record(name, delflag);
  records_.insert(records_.end(), r.begin(), r.end());
  return *this;
}

UserFileBuilder& UserFileBuilder::SetByte(size_t record, size_t offset, unsigned char value) {
  const size_t at = record * record_size_ + offset;
  // The offset is checked by itself because record 0 with offset 240 would otherwise reach byte 0
  // of record 1. Bytes of a partial piece are out of reach here.
  if (offset >= record_size_ || at >= records_.size()) {
    throw std::out_of_range("user file builder: no such record byte");
  }
  records_[at] = value;
  return *this;
}

// A name longer than n is cut with the record, and a second call puts its piece right behind the
// first.
UserFileBuilder& UserFileBuilder::AppendPartial(size_t n, const std::string& name) {
  if (n >= record_size_) throw std::length_error("user file builder: partial piece not shorter than a record");
  Bytes r = Record(name, 0);
  r.resize(n);
  partial_.insert(partial_.end(), r.begin(), r.end());
  return *this;
}

// Partial pieces are kept apart until here, so they end up last even if Add is called after
// AppendPartial.
Bytes UserFileBuilder::Build() const {
  Bytes out = records_;
  out.insert(out.end(), partial_.begin(), partial_.end());
  return out;
}

}  // namespace vuno::testing
