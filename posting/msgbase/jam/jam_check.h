// Whether a JAM base may take a new message at its end, checked as a writer must before
// it touches anything: the fixed header, the index and the headers it points at last,
// and what lies after them at the end of the header file.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "common/jam_format.h"
#include "posting/msgbase/check_result.h"
#include "posting/msgbase/jam/jam_io.h"

namespace vuno::msgbase {

struct JamState {
  std::array<unsigned char, jam::kFixedHeaderSize> fixed{};  // as on disk
  uint32_t active = 0;
  uint32_t counter = 0;
  uint32_t base_number = 0;
  uint64_t header_size = 0;
  // Where the new header goes: the end of the file, or the start of a header cut short
  // at the end by a writer that died while writing it.
  uint64_t header_end = 0;
  uint64_t text_size = 0;
  uint64_t index_size = 0;
  // The whole headers after the highest indexed one, in file order: no index record
  // points at them yet.
  std::vector<uint64_t> unindexed;
  uint64_t records() const { return index_size / jam::kIndexRecordSize; }
};

// Reads the sizes, the fixed header and the whole index, and checks them: the
// signature; an index of whole records, each blank or pointing at a header inside the
// file; the last indexed header whole; after the highest indexed header only whole
// headers, save one cut short at the very end.
[[nodiscard]] BaseCheck ReadJamState(JamIo& io, JamState* state);

// True when one more message number and one more header fit the 32-bit fields.
[[nodiscard]] bool JamHasRoomForOneMore(const JamState& state);

}  // namespace vuno::msgbase
