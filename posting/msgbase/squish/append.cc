// The append and its undo. Every step that changes a file is recorded before it is
// tried, since a failed write may still have landed in part. A process killed midway
// leaves, in turn: a data file longer than end_frame (readers stop at end_frame, the next
// writer writes over it), then also an index record beyond num_msg (readers count by
// num_msg, the next writer overwrites it), then a linked old last frame, which the next
// writer to take the lock completes into the whole message, then the whole message.
#include "posting/msgbase/squish/append.h"

#include <algorithm>
#include <array>
#include <vector>

#include "common/le_bytes.h"

namespace vuno::msgbase {

using namespace squish;

namespace {

class Undo {
 public:
  Undo(BaseIo& io, const BaseState& state) : io_(io), state_(state) {}

  // The bytes the index record will overwrite, so a failure can put them back.
  [[nodiscard]] bool SaveIndexTail(uint64_t record_offset) {
    record_offset_ = record_offset;
    if (state_.index_size > record_offset) {
      const uint64_t present = state_.index_size - record_offset;
      old_record_.resize(static_cast<size_t>(std::min<uint64_t>(kIndexRecordSize, present)));
      return io_.Read(BaseFile::kIndex, record_offset, old_record_.data(), old_record_.size());
    }
    return true;
  }

  bool frame = false;
  bool index = false;
  bool link = false;
  bool header = false;

  // Best effort: a write that fails here leaves what the failed step left.
  void Run() {
    if (header) {
      (void)io_.Write(BaseFile::kData, 0, state_.header.data(), state_.header.size());
    }
    if (link) {
      const unsigned char none[4] = {0, 0, 0, 0};
      (void)io_.Write(BaseFile::kData, uint64_t{state_.last_frame} + kFrameNext, none, 4);
    }
    if (index) {
      if (!old_record_.empty()) {
        (void)io_.Write(BaseFile::kIndex, record_offset_, old_record_.data(), old_record_.size());
      }
      if (state_.index_size < record_offset_ + kIndexRecordSize) {
        (void)io_.Truncate(BaseFile::kIndex, state_.index_size);
      }
    }
    // Nothing past end_frame belongs to any frame while the lock is held, so the file
    // ends there again (also dropping a tail an earlier crash left).
    if (frame) (void)io_.Truncate(BaseFile::kData, state_.end_frame);
    (void)io_.Sync(BaseFile::kIndex);
    (void)io_.Sync(BaseFile::kData);
  }

 private:
  BaseIo& io_;
  const BaseState& state_;
  uint64_t record_offset_ = 0;
  std::vector<unsigned char> old_record_;
};

std::vector<unsigned char> BuildFrame(const BaseState& state, const NewMessage& message,
                                      uint32_t msg_length) {
  std::vector<unsigned char> frame(kFrameHeaderSize + msg_length, 0);
  unsigned char* f = frame.data();
  StoreLe32(f + kFrameId, kFrameIdValue);
  StoreLe32(f + kFramePrev, state.num_msg == 0 ? 0 : state.last_frame);
  StoreLe32(f + kFrameLength, msg_length);
  StoreLe32(f + kFrameMsgLength, msg_length);
  StoreLe32(f + kFrameClen, static_cast<uint32_t>(message.control.size()));
  StoreLe16(f + kFrameType, kFrameTypeNormal);

  unsigned char* h = f + kFrameHeaderSize;
  std::copy(message.header.begin(), message.header.end(), h);
  // The umsgid field lets a repair tool rebuild a lost index, so it is always filled.
  StoreLe32(h + kMsgAttr, LoadLe32(h + kMsgAttr) | kAttrMsgUid);
  StoreLe32(h + kMsgUmsgid, state.uid);
  unsigned char* rest = std::copy(message.control.begin(), message.control.end(),
                                  h + kMsgHeaderSize);
  std::copy(message.text.begin(), message.text.end(), rest);
  return frame;
}

}  // namespace

std::array<unsigned char, kBaseHeaderSize> AppendedHeader(const BaseState& state,
                                                          uint32_t frame_offset,
                                                          uint32_t new_end) {
  std::array<unsigned char, kBaseHeaderSize> header = state.header;
  StoreLe32(header.data() + kBaseNumMsg, state.num_msg + 1);
  StoreLe32(header.data() + kBaseHighMsg, state.num_msg + 1);
  StoreLe32(header.data() + kBaseUid, state.uid + 1);
  if (state.num_msg == 0) StoreLe32(header.data() + kBaseBeginFrame, frame_offset);
  StoreLe32(header.data() + kBaseLastFrame, frame_offset);
  StoreLe32(header.data() + kBaseEndFrame, new_end);
  return header;
}

AppendResult AppendMessage(BaseIo& io, const BaseState& state, const NewMessage& message) {
  const uint64_t msg_length64 = kMsgHeaderSize + uint64_t{message.control.size()} +
                                uint64_t{message.text.size()};
  const uint64_t new_end = uint64_t{state.end_frame} + kFrameHeaderSize + msg_length64;
  if (!HasRoomForOneMore(state) || new_end > 0xFFFFFFFFu) return AppendResult::kNoRoom;
  const auto msg_length = static_cast<uint32_t>(msg_length64);
  const uint32_t frame_offset = state.end_frame;
  const uint64_t record_offset = uint64_t{state.num_msg} * kIndexRecordSize;

  Undo undo(io, state);
  if (!undo.SaveIndexTail(record_offset)) return AppendResult::kFailed;
  auto fail = [&undo] {
    undo.Run();
    return AppendResult::kFailed;
  };

  const std::vector<unsigned char> frame = BuildFrame(state, message, msg_length);
  undo.frame = true;
  if (!io.Write(BaseFile::kData, frame_offset, frame.data(), frame.size())) return fail();
  if (state.data_size > new_end && !io.Truncate(BaseFile::kData, new_end)) return fail();

  unsigned char record[kIndexRecordSize];
  StoreLe32(record + kIndexOfs, frame_offset);
  StoreLe32(record + kIndexUmsgid, state.uid);
  StoreLe32(record + kIndexHash, IndexHashOf(frame.data() + kFrameHeaderSize));
  undo.index = true;
  if (!io.Write(BaseFile::kIndex, record_offset, record, sizeof record)) return fail();

  // Frame and record reach the disk before the link and header that make them count, so
  // a power cut cannot leave a chain leading into a frame that never arrived. The link
  // and the header follow each other at once: between them the old last frame points
  // past end_frame, which other readers take for a damaged message (and which the next
  // writer completes should this process die there).
  if (!io.Sync(BaseFile::kIndex) || !io.Sync(BaseFile::kData)) return fail();

  if (state.num_msg > 0) {
    unsigned char link[4];
    StoreLe32(link, frame_offset);
    undo.link = true;
    if (!io.Write(BaseFile::kData, uint64_t{state.last_frame} + kFrameNext, link, 4)) {
      return fail();
    }
  }

  const std::array<unsigned char, kBaseHeaderSize> header =
      AppendedHeader(state, frame_offset, static_cast<uint32_t>(new_end));
  undo.header = true;
  if (!io.Write(BaseFile::kData, 0, header.data(), header.size())) return fail();

  return io.Sync(BaseFile::kData) ? AppendResult::kAppended : AppendResult::kNotFlushed;
}

}  // namespace vuno::msgbase
