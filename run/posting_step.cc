#include "run/posting_step.h"

#include "common/format.h"
#include "platform/console.h"
#include "platform/process_exit.h"
#include "posting/poster.h"

namespace vuno::run {

void PostRanking(RunState& state) {
  const Settings& s = state.settings;
  posting::PostingRequest request;
  request.area_path = s.EchoArea;
  request.origin = ParseOriginAddress(s.Address);
  request.address = s.Address;
  request.ranking_path = "user.lst";
  const posting::PostingResult result = posting::PostRankingMessage(request, state.texts, state.clock);
  if (result.ranking_missing) platform::WriteStandardError(state.texts.MsgNoRanking);
  switch (result.status) {
    case posting::PostingResult::Status::kPosted:
      return;
    case posting::PostingResult::Status::kAreaOpenFailed:
      platform::WriteStandardOutput(Format(state.texts.MsgAreaOpenFailed, {s.EchoArea}));
      platform::EndProcess(ExitCode::kEchoAreaOpenFailed);
    case posting::PostingResult::Status::kOutOfMemory:
      platform::WriteStandardOutput(state.texts.MsgOutOfMemory);
      platform::EndProcess(ExitCode::kPostingOutOfMemory);
    case posting::PostingResult::Status::kMessageOpenFailed:
    case posting::PostingResult::Status::kMessageWriteFailed:
      platform::WriteStandardOutput(state.texts.MsgCreateFailed);
      platform::EndProcess(ExitCode::kMessageCreateFailed);
  }
}

}  // namespace vuno::run
