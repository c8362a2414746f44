// UserFileBuilder: the bytes of a board user file (USER.BBS), a plain array of
// fixed-size records with the user's name in the first 36 bytes of each, for tests of
// the user-name reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "testing/bytes.h"

namespace vuno::testing {

// Record sizes and the byte at offset 161 that states them (record length / 20).
enum class UserRecordSize { k240 = 240, k460 = 460 };

inline constexpr size_t kUserNameOffset = 0;
inline constexpr size_t kUserNameSize = 36;
inline constexpr size_t kUserStructLenOffset = 161;
inline constexpr size_t kUserDelFlagOffset = 164;  // word: 0x01 deleted, 0x02 permanent
inline constexpr uint16_t kUserFlagDeleted = 0x01;

class UserFileBuilder {
 public:
  explicit UserFileBuilder(UserRecordSize size = UserRecordSize::k240);

  // Appends a record holding `name` (raw bytes, NUL-padded; exactly 36 bytes leave no
  // NUL) and the record-length byte; `delflag` goes into the word at 164. Throws
  // std::length_error for a name over 36 bytes.
  UserFileBuilder& Add(const std::string& name, uint16_t delflag = 0);
  // Sets one byte of record `record` (0-based), e.g. a struct_len of 0 or a flag.
  UserFileBuilder& SetByte(size_t record, size_t offset, unsigned char value);
  // After the whole records, appends the first `n` bytes (n < record size) of a record
  // holding `name`: a file cut inside its last record.
  UserFileBuilder& AppendPartial(size_t n, const std::string& name = "");

  size_t record_size() const { return record_size_; }
  [[nodiscard]] Bytes Build() const;

 private:
  Bytes Record(const std::string& name, uint16_t delflag) const;

  size_t record_size_;
  Bytes records_;
  Bytes partial_;
};

}  // namespace vuno::testing
