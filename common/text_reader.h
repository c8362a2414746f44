// Reads a text file the way a DOS text-mode stream delivers it to fgets: CR LF
// arrives as one LF, a lone CR is an ordinary byte, a Ctrl-Z byte ends the file.
// Lines come in pieces of at most 254 characters, like fgets into 255 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/byte_source.h"

namespace vuno {

class TextReader {
 public:
  static constexpr size_t kPieceLimit = 254;

  explicit TextReader(ByteSource& source) : source_(source) {}

  // Reads the next piece into `piece`: characters up to and including a LF, or
  // kPieceLimit characters, or up to the end of the file. Returns false when no
  // character could be read. A read error is treated like the end of the file.
  bool ReadPiece(std::string& piece);

  // Before the first piece: passes over a UTF-8 byte-order mark at the very start of
  // the file, which an editor of another system may put there; positions still count
  // it.
  void SkipByteOrderMark();

  // True once a read has met the end of the file (sticky, like feof).
  bool at_eof() const { return eof_; }

  // Byte offset in the file of the first byte not yet delivered.
  uint64_t raw_position() const { return raw_position_; }

 private:
  // Next byte of the file, or -1 at the end (or a Ctrl-Z, or an error).
  int NextRawByte();
  int PeekRawByte();
  bool Fill();

  ByteSource& source_;
  std::vector<unsigned char> buffer_ = std::vector<unsigned char>(1 << 16);
  size_t buffer_len_ = 0;
  size_t buffer_pos_ = 0;
  uint64_t buffer_offset_ = 0;  // file offset of buffer_[0]
  uint64_t raw_position_ = 0;
  bool source_done_ = false;
  bool eof_ = false;
};

// Cuts a piece at its first NUL byte, as C string functions would see it.
inline std::string_view AsCString(const std::string& piece) {
  const size_t nul = piece.find('\0');
  return nul == std::string::npos ? std::string_view(piece) : std::string_view(piece).substr(0, nul);
}

}  // namespace vuno
