// Every frame is allocated at the end of the file with frame_length equal to
// msg_length, and the k-th frame on the chain is message k, which is exactly
// the shape a library writer leaves, so real tools can append to these bases.

#include "tools/bench/squish_base_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "common/le_bytes.h"

namespace vuno::bench {
namespace {

// Base header (first 256 bytes of the .SQD).
constexpr size_t kBaseHeaderSize = 256;
// The base header offsets listed here are the fields Finish() fills in. The header array starts
// zeroed, so the bytes between these fields stay 0 in the file.
constexpr size_t kBaseLen = 0;
constexpr size_t kBaseNumMsg = 4;
constexpr size_t kBaseHighMsg = 8;
constexpr size_t kBaseUid = 20;
constexpr size_t kBaseName = 24;
constexpr size_t kBaseNameSize = 80;
constexpr size_t kBaseBeginFrame = 104;
constexpr size_t kBaseLastFrame = 108;
constexpr size_t kBaseEndFrame = 120;
constexpr size_t kBaseSzSqhdr = 130;

// Frame header (28 bytes) and the message header (238 bytes) after it.
constexpr uint32_t kFrameId = 0xAFAE4453;
constexpr size_t kFrameHeaderSize = 28;
// The next and previous links lie side by side (4 and 8), so LinkShuffledChain can patch both with
// a single 8-byte write at kFrameNext.
constexpr size_t kFrameNext = 4;
constexpr size_t kFramePrev = 8;
constexpr size_t kFrameLength = 12;
constexpr size_t kFrameMsgLength = 16;
constexpr size_t kFrameClen = 20;
constexpr size_t kMessageHeaderSize = 238;
constexpr size_t kMsgAttr = 0;
constexpr size_t kMsgFrom = 4;
constexpr size_t kMsgTo = 40;
constexpr size_t kNameSize = 36;
constexpr size_t kMsgSubject = 76;
constexpr size_t kSubjectSize = 72;
// Four 16-bit address parts take bytes 148 to 155. Bytes 156 to 163 are not set by Add and stay
// zero.
constexpr size_t kMsgOrig = 148;
constexpr size_t kMsgWritten = 164;
constexpr size_t kMsgArrived = 168;
constexpr size_t kMsgUmsgid = 214;
constexpr size_t kMsgDateText = 218;
// 218 + 20 = 238, so the date text ends exactly where the message header does and the control text
// follows at once.
constexpr size_t kDateTextSize = 20;

constexpr uint32_t kAttrRead = 0x0004;
constexpr uint32_t kAttrMsgUid = 0x00020000;

constexpr size_t kIndexRecordSize = 12;
// Buffered frames go to disk once they reach 16 MiB.
constexpr size_t kFlushAt = size_t{16} << 20;

// Cuts a value longer than the field and does not pad a shorter one, so the destination must
// already be zeroed. A value that fills the width gets no terminator; callers that need one pass
// the width less 1.
void PutField(unsigned char* field, size_t width, std::string_view value) {
  std::memcpy(field, value.data(), std::min(width, value.size()));
}

// Repeats after short writes until all bytes are out. `offset` matters only when `positioned` is
// set; otherwise the bytes go to the descriptor's current position, which positioned writes leave
// alone.
bool WriteAll(int fd, const unsigned char* data, size_t size, off_t offset, bool positioned) {
  while (size > 0) {
    const ssize_t n = positioned ? pwrite(fd, data, size, offset) : write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as failure, since retrying it could loop forever.
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

}  // namespace

// Each step shifts the hash by four bits and adds the lower-cased byte: "Al" gives 0x61, then
// 0x610 + 0x6C = 0x67C. Hashing stops at the first NUL.
uint32_t SquishNameHash(std::string_view name) {
  uint32_t h = 0;
  for (const char ch : name) {
    // The cast keeps bytes from 0x80 up from being sign-extended where char is signed.
    uint32_t c = static_cast<unsigned char>(ch);
    if (c == 0) break;
    if (c >= 'A' && c <= 'Z') c += 0x20;
    h = (h << 4) + c;
    const uint32_t g = h & 0xF0000000u;
    // The top nibble is copied to bits 4 to 7 but also left in place; the next shift pushes it
    // out. After the last byte only bit 31 is masked off, so bits 28 to 30 can survive in the
    // result.
    if (g != 0) h = h | (g >> 24) | g;
  }
  return h & 0x7FFFFFFFu;
}

SquishBaseWriter::SquishBaseWriter(const std::string& base_path, int64_t message_count,
                                   std::vector<uint32_t> chain_rank)
    : data_path_(base_path + ".SQD"), index_path_(base_path + ".SQI"),
      message_count_(message_count), chain_rank_(std::move(chain_rank)) {
  // Checked before the files are opened, so a wrong order does not empty an existing base.
  if (!chain_rank_.empty() && static_cast<int64_t>(chain_rank_.size()) != message_count) {
    error_ = "chain order of " + data_path_ + " does not fit the message count";
    return;
  }
  data_fd_ = open(data_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (data_fd_ < 0) {
    Fail("cannot create " + data_path_);
    return;
  }
  index_fd_ = open(index_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (index_fd_ < 0) {
    Fail("cannot create " + index_path_);
    return;
  }
  // The extra 1 MiB leaves room for the message that crosses the flush limit, so the buffer seldom
  // has to grow.
  buffer_.reserve(kFlushAt + (size_t{1} << 20));
  buffer_.assign(kBaseHeaderSize, 0);  // the header is written last, when all is known
  index_.reserve(static_cast<size_t>(message_count) * kIndexRecordSize);
  // Shuffled records arrive out of chain order and are stored by rank, so the index needs its full
  // size up front.
  if (!chain_rank_.empty()) {
    index_.resize(static_cast<size_t>(message_count) * kIndexRecordSize);
    frame_at_rank_.resize(static_cast<size_t>(message_count));
  }
}

SquishBaseWriter::~SquishBaseWriter() {
  if (data_fd_ >= 0) close(data_fd_);
  if (index_fd_ >= 0) close(index_fd_);
}

// Keeps the first error only. It reads errno, so call it straight after the failing system call.
void SquishBaseWriter::Fail(const std::string& what) {
  if (error_.empty()) error_ = what + ": " + std::strerror(errno);
}

// Appends the buffer at the current file position. The buffer is emptied even after an error, when
// nothing more is written.
void SquishBaseWriter::FlushData() {
  if (ok() && !WriteAll(data_fd_, buffer_.data(), buffer_.size(), 0, false)) {
    Fail("cannot write " + data_path_);
  }
  buffer_.clear();
}

// Patches the links in frames already on disk, so FlushData must have run first. With ranks {1, 0}
// and two empty messages, the frames lie at 256 and 522 and the chain is 522, then 256: frame 522
// gets next 256 and previous 0, frame 256 gets next 0 and previous 522.
void SquishBaseWriter::LinkShuffledChain() {
  for (size_t rank = 0; ok() && rank < frame_at_rank_.size(); ++rank) {
    unsigned char links[8];
    StoreLe32(links, rank + 1 < frame_at_rank_.size() ? frame_at_rank_[rank + 1] : 0);
    StoreLe32(links + 4, rank > 0 ? frame_at_rank_[rank - 1] : 0);
    if (!WriteAll(data_fd_, links, sizeof links, static_cast<off_t>(frame_at_rank_[rank] + kFrameNext), true)) {
      Fail("cannot write " + data_path_);
    }
  }
  last_frame_ = frame_at_rank_.back();
}

void SquishBaseWriter::Add(const BaseMessage& message) {
  if (!ok()) return;
  if (added_ >= message_count_) {
    error_ = "more messages than announced for " + data_path_;
    return;
  }
  const uint64_t msg_length = kMessageHeaderSize + message.control.size() + message.text.size();
  const uint64_t frame_end = end_frame_ + kFrameHeaderSize + msg_length;
  // Checked before anything is buffered or counted, so a refused message leaves no partial frame.
  if (frame_end > 0xFFFFFFFFu) {
    error_ = data_path_ + " would pass 4 GiB, which frame offsets cannot address";
    return;
  }
  const uint32_t frame = end_frame_;
  const bool shuffled = !chain_rank_.empty();
  // Messages are numbered in chain order, whatever their place in the file.
  const uint32_t rank = shuffled ? chain_rank_[static_cast<size_t>(added_)] : static_cast<uint32_t>(added_);
  ++added_;
  const uint32_t umsgid = rank + 1;

  const size_t start = buffer_.size();
  buffer_.resize(start + kFrameHeaderSize + kMessageHeaderSize, 0);
  // This pointer holds only until the inserts below, which may move the buffer. All header fields
  // must be stored before then.
  unsigned char* f = buffer_.data() + start;
  StoreLe32(f, kFrameId);
  if (!shuffled) {  // shuffled links are known only once every frame has its place
    // added_ already counts this message, so equality marks the last one. Otherwise the next frame
    // starts where this one ends: with 10 control and 100 text bytes at 256, that is 256 + 28 +
    // 348 = 632.
    StoreLe32(f + kFrameNext, added_ == message_count_ ? 0 : static_cast<uint32_t>(frame_end));
    StoreLe32(f + kFramePrev, last_frame_);
  }
  StoreLe32(f + kFrameLength, static_cast<uint32_t>(msg_length));
  StoreLe32(f + kFrameMsgLength, static_cast<uint32_t>(msg_length));
  StoreLe32(f + kFrameClen, static_cast<uint32_t>(message.control.size()));
  unsigned char* m = f + kFrameHeaderSize;
  const uint32_t attr = message.attr | kAttrMsgUid;
  StoreLe32(m + kMsgAttr, attr);
  PutField(m + kMsgFrom, kNameSize, message.from);
  PutField(m + kMsgTo, kNameSize, message.to);
  PutField(m + kMsgSubject, kSubjectSize, message.subject);
  for (int i = 0; i < 4; ++i) StoreLe16(m + kMsgOrig + 2 * i, message.orig[i]);
  std::memcpy(m + kMsgWritten, message.written, 4);
  std::memcpy(m + kMsgArrived, message.arrived, 4);
  StoreLe32(m + kMsgUmsgid, umsgid);
  // One byte less than the field, so the zeroed last byte ends the text.
  PutField(m + kMsgDateText, kDateTextSize - 1, message.date_text);
  buffer_.insert(buffer_.end(), message.control.begin(), message.control.end());
  buffer_.insert(buffer_.end(), message.text.begin(), message.text.end());

  unsigned char record[kIndexRecordSize];
  StoreLe32(record, frame);
  StoreLe32(record + 4, umsgid);
  // The hash leaves bit 31 clear, which makes room for the read flag.
  StoreLe32(record + 8, SquishNameHash(message.to) | ((attr & kAttrRead) ? 0x80000000u : 0));
  if (shuffled) {
    // Placing the record by rank keeps the index in chain order, so record k describes message k +
    // 1.
    std::copy(record, record + kIndexRecordSize, index_.begin() + size_t{rank} * kIndexRecordSize);
    frame_at_rank_[rank] = frame;
  } else {
    index_.insert(index_.end(), record, record + kIndexRecordSize);
    last_frame_ = frame;
  }
  end_frame_ = static_cast<uint32_t>(frame_end);
  if (buffer_.size() >= kFlushAt) FlushData();
}

// Order matters: frames are flushed, shuffled links patched, and only then the header and index
// written. On an early failure the descriptors stay open for the destructor to close.
bool SquishBaseWriter::Finish() {
  if (ok() && added_ != message_count_) {
    error_ = "fewer messages than announced for " + data_path_;
  }
  FlushData();
  if (!frame_at_rank_.empty()) LinkShuffledChain();
  if (!ok()) return false;

  unsigned char header[kBaseHeaderSize] = {};
  const uint32_t count = static_cast<uint32_t>(message_count_);
  StoreLe16(header + kBaseLen, kBaseHeaderSize);
  StoreLe32(header + kBaseNumMsg, count);
  StoreLe32(header + kBaseHighMsg, count);
  // Ids run from 1 to count, so this is the next unused one.
  StoreLe32(header + kBaseUid, count + 1);
  // Drops the four bytes of ".SQD"; the directory part goes below.
  const std::string_view name(data_path_.data(), data_path_.size() - 4);
  const size_t slash = name.rfind('/');
  PutField(header + kBaseName, kBaseNameSize - 1,
           slash == std::string_view::npos ? name : name.substr(slash + 1));
  const uint32_t first = frame_at_rank_.empty() ? kBaseHeaderSize : frame_at_rank_.front();
  // An empty base has first and last frame 0, and its end frame stays at 256, right after the
  // header.
  StoreLe32(header + kBaseBeginFrame, count > 0 ? first : 0);
  StoreLe32(header + kBaseLastFrame, last_frame_);
  StoreLe32(header + kBaseEndFrame, end_frame_);
  StoreLe16(header + kBaseSzSqhdr, kFrameHeaderSize);
  // Overwrites the zeroed placeholder that the constructor put at the front of the buffer.
  if (!WriteAll(data_fd_, header, kBaseHeaderSize, 0, true)) Fail("cannot write " + data_path_);
  if (ok() && !WriteAll(index_fd_, index_.data(), index_.size(), 0, false)) {
    Fail("cannot write " + index_path_);
  }
  // A delayed write error may show up only at close, so its result counts too.
  if (close(data_fd_) != 0) Fail("cannot close " + data_path_);
  if (close(index_fd_) != 0) Fail("cannot close " + index_path_);
  // Keeps the destructor from closing the descriptors a second time.
  data_fd_ = index_fd_ = -1;
  return ok();
}

}  // namespace vuno::bench
