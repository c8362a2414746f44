// The walk over one area's Squish data file: the message count of the base header,
// then the chain of message frames, handing every message whose arrival stamp is
// counted (after the last run, up to the period's end) to the tally. Only the few
// bytes the job needs are used.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/byte_source.h"
#include "common/packed_stamp.h"
#include "scan/day_tally.h"
#include "scan/extra_tally.h"
#include "scan/writer_list.h"

namespace vuno::scan {

struct WalkResult {
  int32_t count = 0;     // the base header's message count (signed, as stored)
  bool damaged = false;  // the chain could not be followed to its end
};

// Walks `data`. A chain that cannot be followed (a short read, an offset that is
// negative or past the end, a first frame at offset 0, a link back to a frame
// already visited) ends the walk with `damaged` set; only frames read in full count.
// With `extra`, every newer message is also handed to it, from header bytes only.
[[nodiscard]] WalkResult WalkSquishData(ByteSource& data, CountedStamps counted, WriterList& writers,
                                        DayTally& days, ExtraTally* extra = nullptr);

// The name counted for a message whose from-name does not count under its own
// (common/first_byte_rule.h).
inline constexpr std::string_view kNoName = "This user has NoName";

// The writer a from-name (cut at its first NUL) counts for under `rule`: the name,
// or kNoName. The walks tally through WriterList::TallyField and TallyFromName, which
// apply the rule the run set; this is for those who check a tally from outside.
inline std::string_view TalliedName(std::string_view name, const FirstByteRule& rule = FirstByteRule()) {
  return rule.CountsUnderOwnName(reinterpret_cast<const unsigned char*>(name.data()), name.size()) ? name : kNoName;
}

}  // namespace vuno::scan
