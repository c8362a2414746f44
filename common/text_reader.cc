/*
 * Turns raw blocks from a byte source into text pieces. ReadPiece draws bytes through NextRawByte,
 * which looks at each through PeekRawByte, which calls Fill once the buffer is used up. They share
 * the buffer, its file offset and source_done_, which bars further reads once set.
 */
#include "common/text_reader.h"

#include <algorithm>
#include <iterator>

namespace vuno {

namespace {
constexpr int kCtrlZ = 0x1A;
}

bool TextReader::Fill() {
  if (source_done_) return false;
  buffer_offset_ += buffer_len_;
  buffer_pos_ = 0;
  buffer_len_ = source_.ReadSomeAt(buffer_offset_, buffer_.data(), buffer_.size());
  if (buffer_len_ == 0) {
    source_done_ = true;
    return false;
  }
  return true;
}

int TextReader::PeekRawByte() {
  if (buffer_pos_ >= buffer_len_ && !Fill()) return -1;
  const int byte = buffer_[buffer_pos_];
  return byte == kCtrlZ ? -1 : byte;
}

int TextReader::NextRawByte() {
  const int byte = PeekRawByte();
  if (byte < 0) {
    // A Ctrl-Z ends the file for good, whatever follows it.
    source_done_ = true;
    // Dropping the buffered rest sends the next peek to Fill, which refuses, so bytes behind a
    // Ctrl-Z stay undelivered.
    buffer_pos_ = buffer_len_;
    return -1;
  }
  ++buffer_pos_;
  ++raw_position_;
  return byte;
}

void TextReader::SkipByteOrderMark() {
  if (raw_position_ != 0 || (buffer_len_ == 0 && !Fill())) return;
  static constexpr unsigned char kMark[] = {0xEF, 0xBB, 0xBF};
  // A pipe may hand over the mark's first bytes alone: the rest is waited for while
  // what has come is the start of the mark.
  while (buffer_len_ < sizeof kMark && !source_done_ &&
         std::equal(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(buffer_len_), std::begin(kMark))) {
    // Appends without moving buffer_offset_: buffer_[0] is still file offset 0, and the next Fill
    // steps past all bytes gathered here.
    const size_t got =
        source_.ReadSomeAt(buffer_offset_ + buffer_len_, buffer_.data() + buffer_len_, buffer_.size() - buffer_len_);
    if (got == 0) source_done_ = true;
    buffer_len_ += got;
  }
  if (buffer_len_ < sizeof kMark || !std::equal(std::begin(kMark), std::end(kMark), buffer_.begin())) return;
  buffer_pos_ = sizeof kMark;
  raw_position_ = sizeof kMark;
}

bool TextReader::ReadPiece(std::string& piece) {
  piece.clear();
  if (eof_) return false;
  while (piece.size() < kPieceLimit) {
    int c = NextRawByte();
    if (c < 0) {
      eof_ = true;
      break;
    }
    // The CR is held in c, as the peek may refill the buffer. CR LF moves raw_position_ by two but
    // adds one character.
    if (c == '\r' && PeekRawByte() == '\n') c = NextRawByte();
    piece.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return !piece.empty();
}

}  // namespace vuno
