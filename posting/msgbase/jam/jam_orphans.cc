// Why complete rather than leave: the append syncs the text and then the header before
// it writes the index record, so a whole header with its text inside the text file is
// a whole message its writer meant to post. Left unindexed, the walk of the header file
// counts it while index readers never see it, and the next append numbers its own
// message the same. A header whose text runs past the text file lost part of it and
// stays as it is.
#include "posting/msgbase/jam/jam_orphans.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "common/jam_format.h"
#include "common/le_bytes.h"

namespace vuno::msgbase {

namespace {

struct Unindexed {
  uint64_t offset = 0;
  unsigned char fixed[jam::kHeaderSize];
  uint32_t text_offset() const { return LoadLe32(fixed + jam::kHdrTextOffset); }
  uint32_t text_length() const { return LoadLe32(fixed + jam::kHdrTextLength); }
};

// The receiver's name CRC of the index record, from the RECEIVERNAME subfield.
bool ReceiverCrc(JamIo& io, const Unindexed& header, uint32_t* crc) {
  // The walk of ReadJamState found the subfields inside the file.
  std::vector<unsigned char> subfields(LoadLe32(header.fixed + jam::kHdrSubfieldLen));
  if (!subfields.empty() &&
      !io.Read(JamFile::kHeader, header.offset + jam::kHeaderSize, subfields.data(), subfields.size())) {
    return false;
  }
  std::string_view receiver;
  for (size_t at = 0; at + jam::kSubfieldHeaderSize <= subfields.size();) {
    const uint64_t length = LoadLe32(subfields.data() + at + 4);
    const size_t data_at = at + jam::kSubfieldHeaderSize;
    if (length > subfields.size() - data_at) break;
    if (LoadLe16(subfields.data() + at) == jam::kSubReceiverName) {
      receiver = std::string_view(reinterpret_cast<const char*>(subfields.data() + data_at),
                                  static_cast<size_t>(length));
      break;
    }
    at = data_at + static_cast<size_t>(length);
  }
  *crc = jam::Crc(reinterpret_cast<const unsigned char*>(receiver.data()), receiver.size(), true);
  return true;
}

}  // namespace

OrphanCompletion CompleteUnindexedHeaders(JamIo& io, const JamState& state) {
  if (state.unindexed.empty()) return OrphanCompletion::kNone;
  std::vector<Unindexed> headers(state.unindexed.size());
  for (size_t i = 0; i < headers.size(); ++i) {
    headers[i].offset = state.unindexed[i];
    if (!io.Read(JamFile::kHeader, headers[i].offset, headers[i].fixed, jam::kHeaderSize)) {
      return OrphanCompletion::kReadFailed;
    }
  }
  // A text runs to where the next writer put its own: a header whose text ran past the
  // end of the file when a later writer appended lies partly over that writer's text,
  // which the end of the file alone no longer shows.
  std::vector<uint64_t> text_room(headers.size());
  uint64_t room = state.text_size;
  for (size_t i = headers.size(); i-- > 0;) {
    text_room[i] = room;
    if (headers[i].text_length() != 0) room = std::min<uint64_t>(room, headers[i].text_offset());
  }

  std::vector<unsigned char> records;
  uint32_t completed = 0;
  for (size_t i = 0; i < headers.size(); ++i) {
    const Unindexed& h = headers[i];
    const uint64_t number = uint64_t{state.base_number} + state.records() + completed;
    if (number >= 0xFFFFFFFFu || h.offset >= jam::kIndexUnused) break;
    if ((LoadLe32(h.fixed + jam::kHdrAttribute) & jam::kAttrDeleted) != 0 ||
        uint64_t{h.text_offset()} + h.text_length() > text_room[i] ||
        LoadLe32(h.fixed + jam::kHdrMessageNumber) != number) {
      continue;
    }
    uint32_t crc = 0;
    if (!ReceiverCrc(io, h, &crc)) return OrphanCompletion::kReadFailed;
    unsigned char record[jam::kIndexRecordSize];
    StoreLe32(record + jam::kIndexReceiverCrc, crc);
    StoreLe32(record + jam::kIndexHeaderOffset, static_cast<uint32_t>(h.offset));
    records.insert(records.end(), record, record + sizeof record);
    ++completed;
  }
  if (completed == 0) return OrphanCompletion::kNone;

  std::array<unsigned char, jam::kFixedHeaderSize> fixed = state.fixed;
  StoreLe32(fixed.data() + jam::kFixedActiveMsgs, state.active + completed);
  // A change of its own, synced before the append: a reader that looks at the counter
  // between the two must see that the base changed, so each raises it.
  StoreLe32(fixed.data() + jam::kFixedModCounter, state.counter + 1);
  const bool indexed = io.Write(JamFile::kIndex, state.index_size, records.data(), records.size()) &&
                       io.Sync(JamFile::kIndex);
  if (indexed && io.Write(JamFile::kHeader, 0, fixed.data(), fixed.size()) && io.Sync(JamFile::kHeader)) {
    return OrphanCompletion::kCompleted;
  }
  (void)io.Write(JamFile::kHeader, 0, state.fixed.data(), state.fixed.size());
  (void)io.Truncate(JamFile::kIndex, state.index_size);
  (void)io.Sync(JamFile::kIndex);
  (void)io.Sync(JamFile::kHeader);
  return OrphanCompletion::kWriteFailed;
}

BaseCheck ReadJamStateUnderLock(JamIo& io, JamState* state) {
  const BaseCheck check = ReadJamState(io, state);
  if (check != BaseCheck::kSound) return check;
  switch (CompleteUnindexedHeaders(io, *state)) {
    case OrphanCompletion::kNone:
      return BaseCheck::kSound;
    case OrphanCompletion::kCompleted:
      return ReadJamState(io, state);
    case OrphanCompletion::kReadFailed:
      return BaseCheck::kReadFailed;
    case OrphanCompletion::kWriteFailed:
      break;
  }
  return BaseCheck::kNotSound;
}

}  // namespace vuno::msgbase
