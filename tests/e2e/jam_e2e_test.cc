// The same messages kept in JAM areas give every output that they give in Squish
// areas: console, log, rankings, bulletin, day list and the written-back configuration.
// Only the names of the files read differ.
#include <gtest/gtest.h>

#include <regex>

#include "testing/text_match.h"
#include "testing/user_file_builder.h"
#include "tests/e2e/e2e_board.h"
#include "tests/e2e/same_outputs.h"

namespace vuno::e2e {
namespace {

using testing::SquishMessage;
using testing::SuffixCase;

class JamBoards : public ::testing::TestWithParam<Program> {};

// The JAM board keeps its bases as tossers leave them: deleted messages, a header
// grown and written anew, gaps in the index, a raised base message number, a stale
// active-messages field; the third area stays Squish.
void JamBoard(Board& board) {
  CommonFiles(board);
  testing::JamBuilder net;
  net.SetBaseMessageNumber(120).SetActiveField(3).SetHighWater(199);
  const std::vector<SquishMessage> messages = NetMessages();
  for (size_t i = 0; i < messages.size(); ++i) {
    if (i == 2) net.AddDeleted(AsJamMessage(Arrived("Gone", 1995, 3, 5)));
    if (i == 4) net.AddGap();
    net.Add(AsJamMessage(messages[i]));
  }
  net.Regrow(0, {testing::jam_id::kSeenBy, 0, "9999/1 2"});
  ASSERT_TRUE(net.Build().Write(board.dir.Path("net")));
  board.AddJamArea("echo/area", EchoMessages(), SuffixCase::kLower);
  board.AddArea("local/area", LocalMessages());
}

std::string AsSquishNames(std::string text) {
  text = std::regex_replace(text, std::regex("\\.JHR"), ".SQD");
  return std::regex_replace(text, std::regex("\\.jhr"), ".sqd");
}

TEST_P(JamBoards, GiveTheOutputsOfTheSameMessagesInSquish) {
  const Program& p = GetParam();
  Board squish;
  SquishBoard(squish);
  Board jam;
  JamBoard(jam);
  const testing::RunResult expected = squish.Run(p);
  const testing::RunResult run = jam.Run(p);
  ASSERT_TRUE(run.started) << run.error;
  EXPECT_NE(run.out.find("net.JHR"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("echo/area.jhr"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("local/area.SQD"), std::string::npos) << run.out;
  ExpectTheSquishBoardsOutputs(p, squish, expected, jam, run, AsSquishNames);
}

// The web reports of the JAM board are those of the Squish board, but for the names of
// the files read and the format each area is listed with.
TEST_P(JamBoards, GiveTheWebReportsOfTheSameMessagesInSquish) {
  const Program& p = GetParam();
  const std::string config = std::string(kFormatBoardConfig) + "HtmlFile stats.html\r\nJsonFile stats.json\r\n";
  Board squish;
  SquishBoard(squish);
  squish.Write("vuno.cfg", config);
  Board jam;
  JamBoard(jam);
  jam.Write("vuno.cfg", config);
  ASSERT_EQ(squish.Run(p).exit_code, 0);
  ASSERT_EQ(jam.Run(p).exit_code, 0);
  ExpectTheSquishBoardsWebReports(squish, jam, "jam", "JAM", AsSquishNames);
}

// A damaged JAM header file is reported as a damaged Squish chain is, with the header
// file's name, and the headers before the damage are counted.
TEST_P(JamBoards, DamagedHeaderFile) {
  const Program& p = GetParam();
  Board board;
  CommonFiles(board);
  board.Write("liste.lst", "cut\n");
  board.Write("vuno.cfg", "NoTone\n");
  testing::JamBuilder builder;
  builder.Add(AsJamMessage(Arrived("Anna", 1995, 3, 4))).Add(AsJamMessage(Arrived("Bob", 1995, 3, 4)));
  testing::JamBase base = builder.Build();
  base.jhr.resize(base.jhr.size() - 5);
  ASSERT_TRUE(base.Write(board.dir.Path("cut"), SuffixCase::kLower));
  const testing::RunResult run = board.Run(p);
  ASSERT_TRUE(run.started) << run.error;
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.out.find("cut.jhr   ...   1"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find(p.german ? "\nR-FEHLER! Nachrichtenkette besch\x84" "digt in cut.jhr"
                                  : "\nR-ERROR! Damaged message chain in cut.jhr"),
            std::string::npos)
      << run.err;
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, JamBoards, ::testing::ValuesIn(AllPrograms()), ProgramTestName());

}  // namespace
}  // namespace vuno::e2e
