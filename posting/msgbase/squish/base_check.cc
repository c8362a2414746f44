// The checks a writer makes before appending; a base failing them is left untouched.
#include "posting/msgbase/squish/base_check.h"

#include <algorithm>
#include <optional>

#include "common/le_bytes.h"

namespace vuno::msgbase {

using namespace squish;

// Decides from bytes already read whether a Squish base may take an append. ReadSoundHeader feeds
// the header decoder, and ReadBaseState adds the last frame, whose position comes from that
// header, so the order is fixed. The state is filled before any test runs, so after a false result
// it holds rejected values.
bool DecodeSoundHeader(const unsigned char* header, uint64_t data_size, uint64_t index_size,
                       BaseState* state) {
  std::copy(header, header + kBaseHeaderSize, state->header.begin());
  state->num_msg = LoadLe32(header + kBaseNumMsg);
  state->uid = LoadLe32(header + kBaseUid);
  state->begin_frame = LoadLe32(header + kBaseBeginFrame);
  state->last_frame = LoadLe32(header + kBaseLastFrame);
  state->end_frame = LoadLe32(header + kBaseEndFrame);
  state->data_size = data_size;
  state->index_size = index_size;

  // Widened to 64 bits so that uid + 1 cannot wrap at 0xFFFFFFFF and the index size product below
  // cannot overflow.
  const uint64_t num_msg = state->num_msg;
  const uint64_t uid = state->uid;
  const uint32_t end = state->end_frame;
  if (LoadLe16(header + kBaseLen) != kBaseHeaderSize) return false;
  if (LoadLe16(header + kBaseSzSqhdr) != kFrameHeaderSize) return false;
  if (LoadLe32(header + kBaseHighMsg) != num_msg) return false;
  if (uid < 1 || num_msg > uid + 1 || num_msg > kMaxMessages) return false;
  if (end < kBaseHeaderSize || end > data_size) return false;
  // Zero passes here, since it marks an empty chain; the message chain is held to stricter tests
  // below.
  for (size_t field : {kBaseBeginFrame, kBaseLastFrame, kBaseFreeFrame, kBaseLastFreeFrame}) {
    if (LoadLe32(header + field) > end) return false;
  }
  // An empty base returns before the index size is looked at, so its index may have any length.
  if (num_msg == 0) return state->begin_frame == 0 && state->last_frame == 0;
  if (state->begin_frame < kBaseHeaderSize || state->last_frame < kBaseHeaderSize) return false;
  if (num_msg == 1 && state->begin_frame != state->last_frame) return false;
  // Together with end <= data_size, this keeps ReadBaseState's read of the last frame header
  // inside the file.
  if (uint64_t{state->last_frame} + kFrameHeaderSize > end) return false;
  return index_size >= num_msg * kIndexRecordSize;
}

bool LastFrameIsSound(const BaseState& state, const unsigned char* frame) {
  if (LoadLe32(frame + kFrameId) != kFrameIdValue) return false;
  if (LoadLe16(frame + kFrameType) != kFrameTypeNormal) return false;
  // A link already set is what a half append leaves; ProbeInterruptedAppend clears it in its own
  // copy before calling this.
  if (LoadLe32(frame + kFrameNext) != 0) return false;
  const uint32_t prev = LoadLe32(frame + kFramePrev);
  if ((state.num_msg == 1) != (prev == 0)) return false;
  // With last_frame 256 and a length of 300, the frame ends at 256 + 28 + 300 = 584, so end_frame
  // must be at least 584.
  const uint32_t frame_length = LoadLe32(frame + kFrameLength);
  if (LoadLe32(frame + kFrameMsgLength) > frame_length) return false;
  // A frame reaching past end_frame would be overwritten by the new one.
  return uint64_t{state.last_frame} + kFrameHeaderSize + frame_length <= state.end_frame;
}

bool HasRoomForOneMore(const BaseState& state) {
  // 0xFFFFFFFF marks an index record with no message, so it is never given out.
  return state.uid < 0xFFFFFFFFu && state.num_msg < kMaxMessages;
}

BaseCheck ReadSoundHeader(BaseIo& io, BaseState* state) {
  const std::optional<uint64_t> data_size = io.Size(BaseFile::kData);
  const std::optional<uint64_t> index_size = io.Size(BaseFile::kIndex);
  if (!data_size || !index_size) return BaseCheck::kReadFailed;
  // Tested before the read, so a file too short for a header counts as not sound rather than as a
  // failed read.
  if (*data_size < kBaseHeaderSize) return BaseCheck::kNotSound;
  unsigned char header[kBaseHeaderSize];
  if (!io.Read(BaseFile::kData, 0, header, sizeof header)) return BaseCheck::kReadFailed;
  if (!DecodeSoundHeader(header, *data_size, *index_size, state)) return BaseCheck::kNotSound;
  return BaseCheck::kSound;
}

BaseCheck ReadBaseState(BaseIo& io, BaseState* state) {
  if (const BaseCheck header = ReadSoundHeader(io, state); header != BaseCheck::kSound) {
    return header;
  }
  // last_frame is 0 here, and reading there would take the base header for a frame.
  if (state->num_msg == 0) return BaseCheck::kSound;
  unsigned char frame[kFrameHeaderSize];
  if (!io.Read(BaseFile::kData, state->last_frame, frame, sizeof frame)) {
    return BaseCheck::kReadFailed;
  }
  return LastFrameIsSound(*state, frame) ? BaseCheck::kSound : BaseCheck::kNotSound;
}

}  // namespace vuno::msgbase
