// Runs of the threaded programs into an echo area that an earlier writer left half
// appended when it died: a frame linked but not yet counted is completed and the new
// ranking goes in behind it; a frame past the counts is written over; a JAM header
// never indexed is indexed before the ranking.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "testing/jam_reader.h"
#include "testing/squish_layout.h"
#include "testing/squish_reader.h"
#include "tests/e2e/e2e_board.h"

namespace vuno::e2e {
namespace {

namespace sq = testing::squish;

class PostingAfterACrash : public ::testing::TestWithParam<Program> {};

TEST_P(PostingAfterACrash, HalfAppendedAreaIsMendedAndTakesTheRanking) {
  testing::SquishBuilder builder;
  builder.Add(Arrived("Sysop", 2026, 12, 1));
  builder.Add(Arrived("Died Half Way", 2026, 12, 2));
  const testing::SquishBase whole = builder.Build();
  const uint32_t first = whole.message_frames[0];
  const uint32_t second = whole.message_frames[1];
  // The header as it stood before the second message's append.
  auto header_before = [&](testing::Bytes& sqd) {
    testing::PatchLe32(sqd, sq::kBaseNumMsg, 1);
    testing::PatchLe32(sqd, sq::kBaseHighMsg, 1);
    testing::PatchLe32(sqd, sq::kBaseUid, 2);
    testing::PatchLe32(sqd, sq::kBaseLastFrame, first);
    testing::PatchLe32(sqd, sq::kBaseEndFrame, second);
  };
  const struct {
    const char* name;
    std::function<void(testing::Bytes& sqd)> cut;
    std::vector<std::string> from;  // the writers of the messages after the run
  } cases[] = {
      {"linked, header not written", header_before, {"Sysop", "Died Half Way"}},
      {"frame and index record only, not linked",
       [&](testing::Bytes& sqd) {
         header_before(sqd);
         testing::PatchLe32(sqd, first + sq::kFrameNext, 0);
       },
       {"Sysop"}},
  };
  const Program& p = GetParam();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    board.AddArea("net", {Arrived("Anna", 2026, 12, 20)});
    testing::Bytes sqd = whole.sqd;
    c.cut(sqd);
    board.dir.WriteFile("stats.sqd", sqd);
    board.dir.WriteFile("stats.sqi", whole.sqi);
    board.Write("liste.lst", "net\n");
    board.Write("vuno.cfg", "EchoArea stats\nAddress 2:240/1234\nLastYea 126\nLastMon 12\n");

    const testing::RunResult run = board.Run(p);
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(testing::CheckSound(board.dir.Path("stats")), std::vector<std::string>{});
    const auto files = testing::LoadSquishFiles(board.dir.Path("stats"));
    ASSERT_TRUE(files);
    const testing::SquishReadResult base = testing::ReadSquish(files->sqd, files->sqi);
    ASSERT_EQ(base.messages.size(), c.from.size() + 1);
    for (size_t i = 0; i < c.from.size(); ++i) {
      EXPECT_EQ(base.messages[i].message, whole.messages[i]);
    }
    EXPECT_EQ(base.messages.back().message.from.rfind("VUNO", 0), 0u);
  }
}

// A JAM writer killed after its header was on disk and before its index record was:
// the next run indexes and counts that message before it posts the ranking, which gets
// the number after it. A header whose text ran past the end of the text file stays as
// it is, unindexed.
TEST_P(PostingAfterACrash, JamHeaderNeverIndexedIsCompletedBeforeTheRanking) {
  const Program& p = GetParam();
  testing::JamBuilder builder;
  builder.SetBaseMessageNumber(40);
  builder.Add(AsJamMessage(Arrived("Sysop", 2026, 12, 1)));
  builder.Add(AsJamMessage(Arrived("Died Before Indexing", 2026, 12, 2)));
  const testing::JamBase whole = builder.Build();
  for (bool text_inside : {true, false}) {
    SCOPED_TRACE(text_inside ? "text inside the .JDT" : "text cut short");
    Board board;
    board.AddArea("net", {Arrived("Anna", 2026, 12, 20)});
    testing::JamBase died = whole;
    died.jdx.resize(8);  // the second header's record never written
    testing::PatchLe32(died.jhr, 12, 1);  // nor the active count raised
    if (!text_inside) died.jdt.pop_back();
    ASSERT_TRUE(died.Write(board.dir.Path("stats"), testing::SuffixCase::kLower));
    board.Write("liste.lst", "net\n");
    board.Write("vuno.cfg", "EchoArea stats\nAddress 2:240/1234\nLastYea 126\nLastMon 12\n");

    const testing::RunResult run = board.Run(p);
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    const testing::JamBase after = testing::ReadJamFiles(board.dir.Path("stats"), testing::SuffixCase::kLower);
    const testing::JamRead read = testing::ReadJam(after.jhr, after.jdt, after.jdx);
    const std::vector<testing::JamMessage> indexed = read.Indexed();
    ASSERT_EQ(indexed.size(), text_inside ? 3u : 2u);
    EXPECT_EQ(indexed[0].Subfield(testing::jam_id::kSenderName), "Sysop");
    if (text_inside) {
      EXPECT_EQ(testing::JamProblems(after.jhr, after.jdt, after.jdx), std::vector<std::string>{});
      EXPECT_EQ(indexed[1].Subfield(testing::jam_id::kSenderName), "Died Before Indexing");
      EXPECT_EQ(indexed[1].message_number, 41u);
    }
    EXPECT_EQ(indexed.back().Subfield(testing::jam_id::kSenderName)->rfind("VUNO", 0), 0u);
    EXPECT_EQ(indexed.back().message_number, text_inside ? 42u : 41u);
    EXPECT_EQ(read.fixed.active, text_inside ? 3u : 2u);
    ASSERT_EQ(read.headers.size(), 3u);  // the header left as it was stays where it was
    EXPECT_EQ(read.headers[1].message.Subfield(testing::jam_id::kSenderName), "Died Before Indexing");
  }
}

INSTANTIATE_TEST_SUITE_P(ThreadedPrograms, PostingAfterACrash,
                         ::testing::Values(ProgramNamed("vuno"), ProgramNamed("vuno-de")), ProgramTestName());

}  // namespace
}  // namespace vuno::e2e
