// The last step of a threaded run: the ranking posted into the echo area.
#pragma once

#include <cstdint>
#include <string_view>

#include "run/run_state.h"

namespace vuno::run {

struct OriginAddress {
  uint16_t zone = 0;
  uint16_t net = 0;
  uint16_t node = 0;
  uint16_t point = 0;
};

// zone:net/node.point: each number read like a C decimal integer right after its
// separator's first occurrence (zone at the start); a missing separator gives 0.
OriginAddress ParseOriginAddress(std::string_view address);

// Posts USER.LST into the EchoArea; ends the process on a posting failure.
void PostRanking(RunState& state);

}  // namespace vuno::run
