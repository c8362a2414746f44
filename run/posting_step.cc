/*
 * Posts the ranking and turns the result into console texts and an exit code. PostRanking builds
 * the request from the settings and passes the poster's result to DescribePostingResult, which
 * writes nothing and ends nothing, so it can be tested alone.
 */
#include "run/posting_step.h"

#include "common/format.h"
#include "platform/console.h"
#include "platform/process_exit.h"

namespace vuno::run {

PostingReport DescribePostingResult(const posting::PostingResult& result, const messages::Catalogue& texts,
                                    std::string_view echo_area) {
  PostingReport report;
  // Set apart from the status: a missing ranking alone gives a text but no failure, and with a
  // failed write both texts appear.
  if (result.ranking_missing) report.err = texts.MsgNoRanking;
  switch (result.status) {
    case posting::PostingResult::Status::kPosted:
      break;
    case posting::PostingResult::Status::kAreaOpenFailed:
      report.out = Format(texts.MsgAreaOpenFailed, {echo_area});
      report.failure = ExitCode::kEchoAreaOpenFailed;
      break;
    case posting::PostingResult::Status::kOutOfMemory:
      report.out = texts.MsgOutOfMemory;
      report.failure = ExitCode::kPostingOutOfMemory;
      break;
    case posting::PostingResult::Status::kMessageOpenFailed:
    case posting::PostingResult::Status::kMessageWriteFailed:
      report.out = texts.MsgCreateFailed;
      report.failure = ExitCode::kMessageCreateFailed;
      break;
  }
  return report;
}

void PostRanking(RunState& state) {
  const Settings& s = state.settings;
  posting::PostingRequest request;
  request.area_path = s.EchoArea;
  request.origin = ParseOriginAddress(s.Address);
  request.address = s.Address;
  request.ranking_path = "user.lst";
  // Without a configured charset the request keeps the one it starts with.
  if (s.CharsetGiven) request.charset = s.Charset;
  const PostingReport report =
      DescribePostingResult(posting::PostRankingMessage(request, state.texts, state.clock), state.texts, s.EchoArea);
  // Both texts go out before the process can end, or a failure would give no reason.
  if (!report.err.empty()) platform::WriteStandardError(report.err);
  if (!report.out.empty()) platform::WriteStandardOutput(report.out);
  if (report.failure) platform::EndProcess(*report.failure);
}

}  // namespace vuno::run
