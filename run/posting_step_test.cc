/*
 * Feeds each status that DescribePostingResult handles to it and compares both texts and the exit
 * code, without posting anything. The table uses the English catalogue; a missing ranking is then
 * checked in German.
 */
#include "run/posting_step.h"

#include <gtest/gtest.h>

namespace vuno::run {
namespace {

using Status = posting::PostingResult::Status;

TEST(PostingStep, EachResultGivesItsTextAndExitCode) {
  // ranking_missing changes only the error text; the output and the exit code follow the status.
  struct Case {
    Status status;
    bool ranking_missing;
    const char* out;
    const char* err;
    std::optional<ExitCode> failure;
  } cases[] = {
      {Status::kPosted, false, "", "", std::nullopt},
      {Status::kPosted, true, "", "\nR-ERROR! Couldn't open USER.LST", std::nullopt},
      {Status::kAreaOpenFailed, false, "Error opening area `echo/stats\xEF for read!\n", "",
       ExitCode::kEchoAreaOpenFailed},
      {Status::kOutOfMemory, false, "Error!  Ran out of memory...\n", "", ExitCode::kPostingOutOfMemory},
      {Status::kMessageOpenFailed, false, "\n ERROR ", "", ExitCode::kMessageCreateFailed},
      // A write that failed (a full disk) ends as a message that could not be created.
      {Status::kMessageWriteFailed, false, "\n ERROR ", "", ExitCode::kMessageCreateFailed},
      {Status::kMessageWriteFailed, true, "\n ERROR ", "\nR-ERROR! Couldn't open USER.LST",
       ExitCode::kMessageCreateFailed},
  };
  for (const Case& c : cases) {
    // The trace shows the status as a number, so the two kPosted rows look alike in it.
    SCOPED_TRACE(static_cast<int>(c.status));
    posting::PostingResult result;
    result.status = c.status;
    result.ranking_missing = c.ranking_missing;
    const PostingReport report = DescribePostingResult(result, messages::kCatalogueEn, "echo/stats");
    EXPECT_EQ(report.out, c.out);
    EXPECT_EQ(report.err, c.err);
    EXPECT_EQ(report.failure, c.failure);
  }
  posting::PostingResult missing;
  missing.ranking_missing = true;
  EXPECT_EQ(DescribePostingResult(missing, messages::kCatalogueDe, "x").err,
            "\nR-FEHLER! K\x94nnte Datei nicht bearbeiten : USER.LST");
  // The rows compare exit codes by name and would pass if the number changed; this line would not.
  EXPECT_EQ(static_cast<int>(ExitCode::kMessageCreateFailed), 193);
}

}  // namespace
}  // namespace vuno::run
