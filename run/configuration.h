// ReadConfiguration: the key lines of VUNO.CFG into Settings. Keys match at column 0,
// case-sensitively, by their first characters; lines that match no key are passed
// over; a last line without a line end is not acted on. A UTF-8 byte-order mark
// before the first line is passed over.
#pragma once

#include "common/text_reader.h"
#include "run/build_profile.h"
#include "run/settings.h"

namespace vuno::run {

// Reads every line of `reader` into `settings`. Never fails; reports nothing.
void ReadConfiguration(TextReader& reader, const BuildProfile& profile, Settings& settings);

}  // namespace vuno::run
