// Completing an interrupted append. Why complete rather than unlink and cut the frame
// off: the append syncs frame and index record before it writes the link, so a link on
// disk means the whole message is on disk too. Completing keeps it; undoing would throw
// away a message its writer meant to post and may already have reported (a header
// write the system lost after an unconfirmed sync). Both end in the same sound shape,
// the one a finished append leaves, so other software sees either a finished append or
// none, never a half one.
#include "posting/msgbase/squish/interrupted_append.h"

#include <array>
#include <optional>

#include "common/le_bytes.h"
#include "posting/msgbase/squish/append.h"

namespace vuno::msgbase {

using namespace squish;

namespace {

enum class Probe { kRecognised, kOther, kReadFailed };

// The frame at `state.end_frame` as an append of this layer writes it: a normal frame,
// allocated at the end (so room and content are equally long), linked back to the old
// last frame, ending its chain, wholly inside the file, with the MSGUID bit and the
// base's next UMSGID in its message header. Sets `frame_end`.
bool IsAppendedFrame(const BaseState& state, const unsigned char* frame, uint64_t* frame_end) {
  const unsigned char* header = frame + kFrameHeaderSize;
  const uint32_t frame_length = LoadLe32(frame + kFrameLength);
  const uint32_t clen = LoadLe32(frame + kFrameClen);
  *frame_end = uint64_t{state.end_frame} + kFrameHeaderSize + frame_length;
  return LoadLe32(frame + kFrameId) == kFrameIdValue &&
         LoadLe16(frame + kFrameType) == kFrameTypeNormal && LoadLe32(frame + kFrameNext) == 0 &&
         LoadLe32(frame + kFramePrev) == state.last_frame &&
         LoadLe32(frame + kFrameMsgLength) == frame_length &&
         uint64_t{kMsgHeaderSize} + clen <= frame_length && *frame_end <= state.data_size &&
         *frame_end <= 0xFFFFFFFFu && (LoadLe32(header + kMsgAttr) & kAttrMsgUid) != 0 &&
         LoadLe32(header + kMsgUmsgid) == state.uid;
}

Probe ProbeInterruptedAppend(BaseIo& io, BaseState* state, uint64_t* frame_end) {
  // The header is the old one, untouched by the append, so it must be sound on its own.
  const BaseCheck header = ReadSoundHeader(io, state);
  if (header == BaseCheck::kReadFailed) return Probe::kReadFailed;
  if (header != BaseCheck::kSound) return Probe::kOther;
  // An append into an empty base writes no link, and one without room never started.
  if (state->num_msg == 0 || !HasRoomForOneMore(*state)) return Probe::kOther;

  unsigned char last[kFrameHeaderSize];
  if (!io.Read(BaseFile::kData, state->last_frame, last, sizeof last)) {
    return Probe::kReadFailed;
  }
  if (LoadLe32(last + kFrameNext) != state->end_frame) return Probe::kOther;
  StoreLe32(last + kFrameNext, 0);  // sound but for the link, as before the append
  if (!LastFrameIsSound(*state, last)) return Probe::kOther;

  unsigned char frame[kFrameHeaderSize + kMsgHeaderSize];
  if (uint64_t{state->end_frame} + sizeof frame > state->data_size) return Probe::kOther;
  if (!io.Read(BaseFile::kData, state->end_frame, frame, sizeof frame)) {
    return Probe::kReadFailed;
  }
  if (!IsAppendedFrame(*state, frame, frame_end)) return Probe::kOther;

  const uint64_t record_offset = uint64_t{state->num_msg} * kIndexRecordSize;
  if (state->index_size < record_offset + kIndexRecordSize) return Probe::kOther;
  unsigned char record[kIndexRecordSize];
  if (!io.Read(BaseFile::kIndex, record_offset, record, sizeof record)) {
    return Probe::kReadFailed;
  }
  const bool record_matches =
      LoadLe32(record + kIndexOfs) == state->end_frame &&
      LoadLe32(record + kIndexUmsgid) == state->uid &&
      LoadLe32(record + kIndexHash) == IndexHashOf(frame + kFrameHeaderSize);
  return record_matches ? Probe::kRecognised : Probe::kOther;
}

}  // namespace

Completion CompleteInterruptedAppend(BaseIo& io) {
  BaseState state;
  uint64_t frame_end = 0;
  switch (ProbeInterruptedAppend(io, &state, &frame_end)) {
    case Probe::kRecognised:
      break;
    case Probe::kOther:
      return Completion::kNotInterrupted;
    case Probe::kReadFailed:
      return Completion::kReadFailed;
  }
  // Whatever lies past the linked frame belongs to no frame while the lock is held. It
  // goes first, so that the header write alone turns the half append into a whole one;
  // should the cut fail, the tail is one the next append writes over.
  if (state.data_size > frame_end) (void)io.Truncate(BaseFile::kData, frame_end);
  const std::array<unsigned char, kBaseHeaderSize> header =
      AppendedHeader(state, state.end_frame, static_cast<uint32_t>(frame_end));
  if (!io.Write(BaseFile::kData, 0, header.data(), header.size())) {
    (void)io.Write(BaseFile::kData, 0, state.header.data(), state.header.size());
    (void)io.Sync(BaseFile::kData);
    return Completion::kWriteFailed;
  }
  (void)io.Sync(BaseFile::kData);
  return Completion::kCompleted;
}

BaseCheck ReadBaseStateUnderLock(BaseIo& io, BaseState* state) {
  const BaseCheck check = ReadBaseState(io, state);
  if (check != BaseCheck::kNotSound) return check;
  switch (CompleteInterruptedAppend(io)) {
    case Completion::kCompleted:
      return ReadBaseState(io, state);
    case Completion::kReadFailed:
      return BaseCheck::kReadFailed;
    case Completion::kNotInterrupted:
    case Completion::kWriteFailed:
      break;
  }
  return BaseCheck::kNotSound;
}

}  // namespace vuno::msgbase
