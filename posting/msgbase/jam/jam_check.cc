/*
 * Decides whether a message may be appended by reading the three file sizes, the fixed header, the
 * whole index and then the headers at the tail. ReadJamState fills the caller's JamState as it
 * goes, so after any result but kSound the later fields may not describe this base. ExamineHeader
 * classifies both the indexed headers and those found while walking the tail. JamHasRoomForOneMore
 * does no I/O and works only from a state already filled.
 */
#include "posting/msgbase/jam/jam_check.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "common/le_bytes.h"

namespace vuno::msgbase {

namespace {

// Must stay a multiple of jam::kIndexRecordSize, or a record would straddle two chunks and be read
// past the buffer.
constexpr size_t kIndexChunk = 64 * 1024;

enum class HeaderAt { kWhole, kCut, kNotAHeader, kReadFailed };

// What lies at `offset`: a whole header (its end in `end`), one cut short by the end of
// the file, or something that is no header.
HeaderAt ExamineHeader(JamIo& io, uint64_t offset, uint64_t size, uint64_t* end) {
  unsigned char part[jam::kHeaderSize];
  // Unsigned, so `offset` must not lie beyond `size`; both callers check that first.
  const uint64_t present = size - offset;
  if (present < jam::kHeaderSize) {
    // Too short for a header, so only the signature bytes present are compared: with 2 bytes left,
    // 2 matching bytes make it kCut.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(present, sizeof jam::kSignature));
    if (!io.Read(JamFile::kHeader, offset, part, n)) return HeaderAt::kReadFailed;
    return std::memcmp(part, jam::kSignature, n) == 0 ? HeaderAt::kCut : HeaderAt::kNotAHeader;
  }
  if (!io.Read(JamFile::kHeader, offset, part, sizeof part)) return HeaderAt::kReadFailed;
  if (std::memcmp(part + jam::kHdrSignature, jam::kSignature, sizeof jam::kSignature) != 0) {
    return HeaderAt::kNotAHeader;
  }
  *end = offset + jam::kHeaderSize + LoadLe32(part + jam::kHdrSubfieldLen);
  // A header ending exactly at the end of the file is whole.
  return *end > size ? HeaderAt::kCut : HeaderAt::kWhole;
}

}  // namespace

BaseCheck ReadJamState(JamIo& io, JamState* state) {
  const std::optional<uint64_t> header_size = io.Size(JamFile::kHeader);
  const std::optional<uint64_t> text_size = io.Size(JamFile::kText);
  const std::optional<uint64_t> index_size = io.Size(JamFile::kIndex);
  if (!header_size || !text_size || !index_size) return BaseCheck::kReadFailed;
  state->header_size = *header_size;
  state->text_size = *text_size;
  state->index_size = *index_size;
  if (*header_size < jam::kFixedHeaderSize || *index_size % jam::kIndexRecordSize != 0) {
    return BaseCheck::kNotSound;
  }
  if (!io.Read(JamFile::kHeader, 0, state->fixed.data(), state->fixed.size())) return BaseCheck::kReadFailed;
  if (std::memcmp(state->fixed.data(), jam::kSignature, sizeof jam::kSignature) != 0) return BaseCheck::kNotSound;
  state->counter = LoadLe32(state->fixed.data() + jam::kFixedModCounter);
  state->active = LoadLe32(state->fixed.data() + jam::kFixedActiveMsgs);
  state->base_number = LoadLe32(state->fixed.data() + jam::kFixedBaseMsgNum);

  std::optional<uint64_t> highest;
  std::optional<uint64_t> last;
  std::vector<unsigned char> chunk;
  // The step is the size set inside the body; an empty index skips the loop and leaves both
  // offsets unset.
  for (uint64_t at = 0; at < *index_size; at += chunk.size()) {
    chunk.resize(static_cast<size_t>(std::min<uint64_t>(kIndexChunk, *index_size - at)));
    if (!io.Read(JamFile::kIndex, at, chunk.data(), chunk.size())) return BaseCheck::kReadFailed;
    for (size_t r = 0; r < chunk.size(); r += jam::kIndexRecordSize) {
      const uint32_t offset = LoadLe32(chunk.data() + r + jam::kIndexHeaderOffset);
      if (offset == jam::kIndexUnused) continue;
      // Widened to 64 bits so that an offset near 4 GiB cannot wrap and pass.
      if (offset < jam::kFixedHeaderSize || uint64_t{offset} + jam::kHeaderSize > *header_size) {
        return BaseCheck::kNotSound;
      }
      // Index order need not be file order: offsets 5000 then 3000 give highest 5000 and last
      // 3000.
      highest = std::max<uint64_t>(highest.value_or(0), offset);
      last = offset;
    }
  }
  uint64_t end = 0;
  // The highest must come second, because `end` keeps the value from the final pass and the tail
  // walk starts there.
  for (const std::optional<uint64_t>& indexed : {last, highest}) {
    if (!indexed) continue;
    switch (ExamineHeader(io, *indexed, *header_size, &end)) {
      case HeaderAt::kWhole:
        break;
      case HeaderAt::kReadFailed:
        return BaseCheck::kReadFailed;
      case HeaderAt::kCut:
      case HeaderAt::kNotAHeader:
        return BaseCheck::kNotSound;
    }
  }
  // After the highest indexed header come at most headers no index record points at
  // yet: whole ones a writer died before indexing, and one it died while writing.
  uint64_t at = highest ? end : jam::kFixedHeaderSize;
  state->header_end = *header_size;
  state->unindexed.clear();
  while (at < *header_size) {
    const HeaderAt found = ExamineHeader(io, at, *header_size, &end);
    if (found == HeaderAt::kReadFailed) return BaseCheck::kReadFailed;
    if (found == HeaderAt::kNotAHeader) return BaseCheck::kNotSound;
    // Tolerated only here, in the unindexed tail; the new header will overwrite the fragment.
    if (found == HeaderAt::kCut) {
      state->header_end = at;
      break;
    }
    state->unindexed.push_back(at);
    at = end;
  }
  return BaseCheck::kSound;
}

bool JamHasRoomForOneMore(const JamState& state) {
  // Summed in 64 bits, so a base number near the limit cannot wrap to a small value. The header's
  // offset must also stay below kIndexUnused, which marks a blank record.
  return uint64_t{state.base_number} + state.records() < 0xFFFFFFFFu &&
         state.header_end + jam::kHeaderSize < jam::kIndexUnused;
}

}  // namespace vuno::msgbase
