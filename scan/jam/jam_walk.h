// The walk over one area's JAM header file (.JHR): every message header from the end
// of the fixed header to the end of the file, deleted ones skipped, handing every
// message the tosser put into the base after the last run (up to the period's end)
// to the tally. Only the few bytes the job needs are used: subfields are stepped over
// by their lengths, and the sender's name is read for the newer messages alone.
#pragma once

#include <cstdint>

#include "common/byte_source.h"
#include "common/packed_stamp.h"
#include "scan/day_tally.h"
#include "scan/extra_tally.h"
#include "scan/writer_list.h"

namespace vuno::scan {

struct JamWalkResult {
  int64_t count = 0;     // headers found not deleted, up to the damage
  bool damaged = false;  // the file could not be walked to its end
};

// Walks `headers`. A file shorter than the fixed header or without its signature is
// damaged with no message; a header without the signature, whose fixed part or
// subfields run past the end of the file, or whose subfields do not add up to the
// length it gives, ends the walk with `damaged` set, the headers before it counted.
// With `extra`, every newer message is handed to it as well (receiver and subject from
// their subfields, the facts of its text from `texts`, the .JDT, where given), and its
// text length goes to its writer. The .JDT's damage is none of the count's: a text it
// does not hold is a text that could not be read.
[[nodiscard]] JamWalkResult WalkJamHeaders(ByteSource& headers, CountedStamps counted,
                                           WriterList& writers, DayTally& days, ExtraTally* extra = nullptr,
                                           ByteSource* texts = nullptr);

}  // namespace vuno::scan
