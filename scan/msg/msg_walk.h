// The walk over one *.MSG area: the directory's message files in ascending number,
// one header each, handing every message that arrived after the last run to the
// tally. A clash of names for one number is settled by the file modified last; the
// high-water-mark record a scanner keeps as number 1 is no message.
#pragma once

#include <cstdint>
#include <vector>

#include "common/message_directory.h"
#include "common/packed_stamp.h"
#include "scan/day_tally.h"
#include "scan/extra_tally.h"
#include "scan/writer_list.h"

namespace vuno::scan {

inline constexpr size_t kMsgHeaderBytes = 190;

struct MsgWalkResult {
  int64_t count = 0;     // the messages read
  bool damaged = false;  // a message file was too short or could not be read
};

// The messages of the directory: the index of the name read for each number, in
// ascending number.
struct NumberedName {
  uint32_t number;
  size_t index;  // into MessageDirectory::names()
};
[[nodiscard]] std::vector<NumberedName> MessagesByNumber(MessageDirectory& directory);

// The arrival stamp of a message, from its header and, where the header's own stamp
// at 180 is not plausible, the file's birth time; empty when nothing gives one.
[[nodiscard]] std::optional<PackedStamp> ArrivalStamp(const unsigned char* header, MessageFile& file);

// Whether the header is that of a high-water-mark record, as message 1.
[[nodiscard]] bool IsHighWaterMark(const unsigned char* header);

// Walks the directory. A file shorter than a header or that cannot be read is passed
// over and sets `damaged`; anything but a regular file is never opened. A message is
// counted as newer when `counted` takes its arrival stamp. With `extra`, every newer
// message is also handed to it with the facts of its text, and its text bytes to its
// writer.
[[nodiscard]] MsgWalkResult WalkMessageDirectory(MessageDirectory& directory, CountedStamps counted,
                                                 WriterList& writers, DayTally& days, ExtraTally* extra = nullptr);

}  // namespace vuno::scan
