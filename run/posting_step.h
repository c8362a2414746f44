// The last step of a threaded run: the ranking posted into the echo area.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/exit_code.h"
#include "posting/message_parts.h"
#include "posting/poster.h"
#include "run/run_state.h"

namespace vuno::run {

// zone:net/node.point: each number read like a C decimal integer right after its
// separator's first occurrence (zone at the start); a missing separator gives 0.
posting::Origin ParseOriginAddress(std::string_view address);

// What the run makes of a posting's result: the texts for standard output and error
// and, for a failure, the exit code that ends the run.
struct PostingReport {
  std::string out;
  std::string err;
  std::optional<ExitCode> failure;
};
PostingReport DescribePostingResult(const posting::PostingResult& result, const messages::Catalogue& texts,
                                    std::string_view echo_area);

// Posts USER.LST into the EchoArea; ends the process on a posting failure.
void PostRanking(RunState& state);

}  // namespace vuno::run
