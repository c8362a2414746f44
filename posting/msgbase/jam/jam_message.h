// A message handed over in the Squish form (238-byte header, control lines, text) as
// JAM stores it: the names, subject and origin address as subfields, MSGID and PID in
// their own subfields and every other control line as a kludge subfield, the text up to
// its first NUL, the date written as local seconds for both date written and date
// processed. Pure: nothing is read or written here.
#pragma once

#include <cstdint>
#include <vector>

#include "posting/msgbase/new_message.h"

namespace vuno::msgbase {

struct JamRecord {
  std::vector<unsigned char> header;  // the fixed part and its subfields
  std::vector<unsigned char> text;
  uint32_t receiver_crc = 0;          // for the index record
};

// The record of `message` as number `number`, its text at `text_offset` of the .JDT.
[[nodiscard]] JamRecord BuildJamRecord(const NewMessage& message, uint32_t number, uint32_t text_offset);

}  // namespace vuno::msgbase
