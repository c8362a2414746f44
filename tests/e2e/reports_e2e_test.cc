// The reports as whole runs write them: the ranking rules from the configuration, a
// bulletin that cannot be created, and names chosen by anyone on the network.
#include <gtest/gtest.h>

#include "testing/text_match.h"
#include "testing/user_file_builder.h"
#include "tests/e2e/e2e_board.h"

namespace vuno::e2e {
namespace {

class Reports : public ::testing::TestWithParam<Program> {};

void AddWriters(Board& board, const std::vector<std::pair<std::string, int>>& writers) {
  std::vector<testing::SquishMessage> messages;
  for (const auto& [name, count] : writers) {
    for (int i = 0; i < count; ++i) messages.push_back(Arrived(name, 1995, 3, 4));
  }
  board.AddArea("area", messages);
  board.Write("liste.lst", "area\n");
}

TEST_P(Reports, HiddenNamesAndBestCountFromTheConfiguration) {
  const Program& p = GetParam();
  Board board;
  AddWriters(board, {{"Anna", 5}, {"O'Neil", 4}, {"Bob", 3}, {"Carl", 2}, {"Dora", 1}});
  board.Write("user.bbs",
              testing::ToString(testing::UserFileBuilder().Add("Anna Smith").Add("O'Neil").Add("Bob").Add("Dora").Build()));
  board.Write("vuno.cfg", "NoDispUser O'Neil\nNoDispUser Bo\nBestCount 2\n");
  ASSERT_EQ(board.Run(p).exit_code, 0);
  // "Anna" is local through "Anna Smith"; "Bo" hides nobody; the single-tasking programs
  // drop the apostrophe, so "ONeil" hides nobody either. Carl is no user of the board.
  EXPECT_EQ(board.Read("user.lst"), p.threaded ? "  0005 => Anna\n  0003 => Bob\n"
                                               : "  0005 => Anna\n  0004 => O'Neil\n");
}

TEST_P(Reports, BulletinThatCannotBeCreatedEndsTheRunWith253) {
  const Program& p = GetParam();
  Board board;
  AddWriters(board, {{"Anna", 2}, {"Bob", 1}});
  board.Write("vuno.cfg", "MecFile no/such/dir/\n");
  const testing::RunResult run = board.Run(p);
  EXPECT_EQ(run.exit_code, 253);
  const std::string text = p.german ? "\nW-FEHLER! K\x94nnte Datei nicht bearbeiten : no/such/dir/VUNO.MEC"
                                    : "\nW-ERROR! Couldn't open no/such/dir/VUNO.MEC";
  EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
  EXPECT_EQ(board.Read("user.lst"), "  0002 => Anna\n");
}

TEST_P(Reports, HostileNamesStayOneLineAndShowAsText) {
  const Program& p = GetParam();
  Board board;
  // 0x7F inside a name is escaped; as a name's first byte it makes the message nameless.
  AddWriters(board, {{"[xtern_run]rm -rf", 3}, {"Line\rBreak\nHere", 2}, {"Rub\x7F" "out", 1},
                     {"\x7F" "Del", 1}, {"Ok\x01" "PID: evil", 1}});
  board.Write("vuno.cfg", "MecFile\n");
  ASSERT_EQ(board.Run(p).exit_code, 0);
  EXPECT_EQ(board.Read("user.lst"),
            "  0003 => [xtern_run]rm -rf\n  0002 => Line?Break?Here\n  0001 => Ok?PID: evil\n"
            "  0001 => Rub?out\n  0001 => This user has NoName\n");
  const std::string mec = testing::MaskClock(board.Read("VUNO.MEC"));
  EXPECT_NE(mec.find("[red blink][[xtern_run]rm -rf[steady]"), std::string::npos) << mec;
  EXPECT_NE(mec.find("[green]Line?Break?Here\n"), std::string::npos) << mec;
  EXPECT_NE(mec.find("]Rub?out\n"), std::string::npos) << mec;
  EXPECT_EQ(mec.find('\x7F'), std::string::npos) << mec;
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, Reports, ::testing::ValuesIn(AllPrograms()), ProgramTestName());

}  // namespace
}  // namespace vuno::e2e
