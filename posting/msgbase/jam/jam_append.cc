#include "posting/msgbase/jam/jam_append.h"

#include <vector>

#include "common/le_bytes.h"
#include "posting/msgbase/jam/jam_message.h"

namespace vuno::msgbase {

namespace {

// What the append changed so far, so a failure can put every byte back. Each step is
// recorded before it is tried, since a failed write may still have landed in part.
class JamUndo {
 public:
  JamUndo(JamIo& io, const JamState& state) : io_(io), state_(state) {}

  // The cut-off header at the end of the header file, kept to be put back.
  [[nodiscard]] bool SaveTail() {
    tail_.resize(static_cast<size_t>(state_.header_size - state_.header_end));
    return tail_.empty() || io_.Read(JamFile::kHeader, state_.header_end, tail_.data(), tail_.size());
  }

  bool text = false;
  bool header = false;
  bool index = false;
  bool fixed = false;

  // Best effort: a write that fails here leaves what the failed step left.
  void Run() {
    if (fixed) (void)io_.Write(JamFile::kHeader, 0, state_.fixed.data(), state_.fixed.size());
    if (index) (void)io_.Truncate(JamFile::kIndex, state_.index_size);
    if (header) {
      (void)io_.Truncate(JamFile::kHeader, state_.header_end);
      if (!tail_.empty()) (void)io_.Write(JamFile::kHeader, state_.header_end, tail_.data(), tail_.size());
    }
    if (text) (void)io_.Truncate(JamFile::kText, state_.text_size);
    (void)io_.Sync(JamFile::kText);
    (void)io_.Sync(JamFile::kIndex);
    (void)io_.Sync(JamFile::kHeader);
  }

 private:
  JamIo& io_;
  const JamState& state_;
  std::vector<unsigned char> tail_;
};

}  // namespace

AppendResult AppendJamMessage(JamIo& io, const JamState& state, const NewMessage& message) {
  if (!JamHasRoomForOneMore(state) || state.text_size > jam::kIndexUnused) return AppendResult::kNoRoom;
  const uint32_t number = static_cast<uint32_t>(state.base_number + state.records());
  const JamRecord record = BuildJamRecord(message, number, static_cast<uint32_t>(state.text_size));
  if (state.text_size + record.text.size() > jam::kIndexUnused ||
      state.header_end + record.header.size() >= jam::kIndexUnused) {
    return AppendResult::kNoRoom;
  }
  JamUndo undo(io, state);
  if (!undo.SaveTail()) return AppendResult::kFailed;
  auto fail = [&undo] {
    undo.Run();
    return AppendResult::kFailed;
  };

  if (!record.text.empty()) {
    undo.text = true;
    if (!io.Write(JamFile::kText, state.text_size, record.text.data(), record.text.size()) ||
        !io.Sync(JamFile::kText)) {
      return fail();
    }
  }
  // A header a writer died while writing is cut off, so walks of the file stay clean.
  undo.header = true;
  if (state.header_end < state.header_size && !io.Truncate(JamFile::kHeader, state.header_end)) return fail();
  if (!io.Write(JamFile::kHeader, state.header_end, record.header.data(), record.header.size()) ||
      !io.Sync(JamFile::kHeader)) {
    return fail();
  }
  unsigned char entry[jam::kIndexRecordSize];
  StoreLe32(entry + jam::kIndexReceiverCrc, record.receiver_crc);
  StoreLe32(entry + jam::kIndexHeaderOffset, static_cast<uint32_t>(state.header_end));
  undo.index = true;
  if (!io.Write(JamFile::kIndex, state.index_size, entry, sizeof entry) || !io.Sync(JamFile::kIndex)) {
    return fail();
  }
  // Every other byte of the fixed header stays: other software keeps its own marks in
  // the reserved area.
  std::array<unsigned char, jam::kFixedHeaderSize> fixed = state.fixed;
  StoreLe32(fixed.data() + jam::kFixedActiveMsgs, state.active + 1);
  StoreLe32(fixed.data() + jam::kFixedModCounter, state.counter + 1);
  undo.fixed = true;
  if (!io.Write(JamFile::kHeader, 0, fixed.data(), fixed.size())) return fail();
  return io.Sync(JamFile::kHeader) ? AppendResult::kAppended : AppendResult::kNotFlushed;
}

}  // namespace vuno::msgbase
