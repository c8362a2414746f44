// The last step of a threaded run: the ranking posted into the echo area.
#pragma once

#include <cstdint>
#include <string_view>

#include "posting/message_parts.h"
#include "run/run_state.h"

namespace vuno::run {

// zone:net/node.point: each number read like a C decimal integer right after its
// separator's first occurrence (zone at the start); a missing separator gives 0.
posting::Origin ParseOriginAddress(std::string_view address);

// Posts USER.LST into the EchoArea; ends the process on a posting failure.
void PostRanking(RunState& state);

}  // namespace vuno::run
