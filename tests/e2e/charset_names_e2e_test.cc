// A Russian board: writers whose names are in Cyrillic (code page 866), counted under
// their own names once the configuration names the set, merged across letter case
// when asked, and named in the character set the posted message declares.
#include <gtest/gtest.h>

#include "testing/jam_reader.h"
#include "testing/squish_reader.h"
#include "testing/user_file_builder.h"
#include "tests/e2e/e2e_board.h"

namespace vuno::e2e {
namespace {

namespace id = testing::jam_id;

class CharsetNames : public ::testing::TestWithParam<Program> {};

// The names in code page 866.
const std::string kIvan = "\x88\xA2\xA0\xAD \x8F\xA5\xE2\xE0\xAE\xA2";      // Ivan Petrov
const std::string kIvanCapitals = "\x88\x82\x80\x8D \x8F\x85\x92\x90\x8E\x82";
const std::string kAnna = "\x80\xAD\xAD\xA0";                              // Anna
const std::string kYozhik = "\xF0\xA6\xA8\xAA";                            // Yozhik, a capital IO first
const std::string kBoxArt = "\xCD\xCD Art";                                 // box drawing first

void MakeBoard(Board& board, const std::string& config) {
  std::vector<testing::SquishMessage> ru;
  for (int i = 0; i < 3; ++i) ru.push_back(Arrived(kIvan, 2026, 12, 20));
  ru.push_back(Arrived(kIvanCapitals, 2026, 12, 21));
  ru.push_back(Arrived(kAnna, 2026, 12, 21));
  ru.push_back(Arrived(kAnna, 2026, 12, 22));
  ru.push_back(Arrived("Bob", 2026, 12, 22));
  ru.push_back(Arrived("SysOp", 2026, 12, 22));
  ru.push_back(Arrived(kBoxArt, 2026, 12, 22));
  board.AddArea("ru", ru);
  board.AddJamArea("ru-jam", {Arrived(kIvan, 2026, 12, 23), Arrived(kYozhik, 2026, 12, 23)});
  board.Write("liste.lst", "ru\nru-jam\n");
  board.Write("vuno.cfg", config);
}

TEST_P(CharsetNames, WithoutCharsetCyrillicNamesStayNameless) {
  Board board;
  MakeBoard(board, "");
  ASSERT_EQ(board.Run(GetParam()).exit_code, 0);
  EXPECT_EQ(board.Read("user.lst"), "  0009 => This user has NoName\n  0001 => Bob\n  0001 => SysOp\n");
}

TEST_P(CharsetNames, Cp866NamesCountUnderTheirOwnNames) {
  Board board;
  MakeBoard(board, "Charset CP866\n");
  ASSERT_EQ(board.Run(GetParam()).exit_code, 0);
  EXPECT_EQ(board.Read("user.lst"), "  0004 => " + kIvan + "\n  0002 => " + kAnna +
                                        "\n  0001 => Bob\n  0001 => SysOp\n  0001 => This user has NoName\n"
                                        "  0001 => " + kIvanCapitals + "\n  0001 => " + kYozhik + "\n");
}

// The roster's prefix rule and the hidden names compare without case too; Bob is no
// user of the board. With the web reports the writers are sorted another way, to the
// same ranking.
TEST_P(CharsetNames, MergeNameCaseTalliesSpellingsAsOneWriter) {
  for (const std::string web : {"", "HtmlFile stats.html\nJsonFile stats.json\n"}) {
    SCOPED_TRACE(web);
    Board board;
    MakeBoard(board, "Charset CP866\nMergeNameCase\nNoDispUser SYSOP\n" + web);
    board.Write("user.bbs", testing::ToString(testing::UserFileBuilder()
                                                  .Add("\xA8\xA2\xA0\xAD \xAF\xA5\xE2\xE0\xAE\xA2")  // small letters
                                                  .Add(kAnna + " \x88\xA2\xA0\xAD\xAE\xA2\xA0")  // Anna Ivanova
                                                  .Add("\xF1\xA6\xA8\xAA")                        // small io
                                                  .Add("Sysop")
                                                  .Build()));
    ASSERT_EQ(board.Run(GetParam()).exit_code, 0);
    EXPECT_EQ(board.Read("user.lst"),
              "  0005 => " + kIvan + "\n  0002 => " + kAnna + "\n  0001 => " + kYozhik + "\n");
    if (!web.empty()) {
      EXPECT_NE(board.Read("stats.json").find("\"writers\": 6,"), std::string::npos) << board.Read("stats.json");
    }
  }
}

TEST_P(CharsetNames, WebReportsShowTheNamesInUtf8) {
  Board board;
  MakeBoard(board, "Charset CP866\nHtmlFile stats.html\nJsonFile stats.json\n");
  ASSERT_EQ(board.Run(GetParam()).exit_code, 0);
  const std::string ivan = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD \xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2";
  EXPECT_NE(board.Read("stats.html").find(ivan), std::string::npos);
  EXPECT_NE(board.Read("stats.json").find("\"" + ivan + "\""), std::string::npos);
}

// The posted ranking keeps the board's bytes and says which set they are in, in a
// Squish and in a JAM echo area.
class CharsetPosting : public ::testing::TestWithParam<Program> {};

TEST_P(CharsetPosting, PostedMessageDeclaresTheCharset) {
  const Program& p = GetParam();
  for (const bool jam : {false, true}) {
    SCOPED_TRACE(jam ? "JAM" : "Squish");
    Board board;
    MakeBoard(board, "Charset CP866\nEchoArea stats\nAddress 2:5020/1\n");
    if (jam) {
      board.AddJamArea("stats", {Arrived("Sysop", 2026, 12, 1)}, testing::SuffixCase::kLower);
    } else {
      board.AddArea("stats", {Arrived("Sysop", 2026, 12, 1)}, testing::SuffixCase::kLower);
    }
    const testing::RunResult run = board.Run(p);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::string control;
    std::string text;
    if (jam) {
      const testing::JamBase base = testing::ReadJamFiles(board.dir.Path("stats"), testing::SuffixCase::kLower);
      const std::vector<testing::JamMessage> messages = testing::ReadJam(base.jhr, base.jdt, base.jdx).Indexed();
      ASSERT_EQ(messages.size(), 2u);
      for (const testing::JamSubfield& f : messages[1].subfields) {
        if (f.lo_id == id::kKludge) control += "\x01" + f.data;
      }
      text = messages[1].text;
    } else {
      const auto files = testing::LoadSquishFiles(board.dir.Path("stats"));
      ASSERT_TRUE(files);
      const testing::SquishReadResult base = testing::ReadSquish(files->sqd, files->sqi);
      ASSERT_EQ(base.messages.size(), 2u);
      control = base.messages[1].message.control;
      text = base.messages[1].message.text;
    }
    EXPECT_NE(control.find("\x01" "CHRS: CP866 2"), std::string::npos) << control;
    EXPECT_EQ(control.find("IBMPC"), std::string::npos) << control;
    EXPECT_NE(text.find("  0004 => " + kIvan + "\n\r"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, CharsetNames, ::testing::ValuesIn(AllPrograms()), ProgramTestName());
INSTANTIATE_TEST_SUITE_P(ThreadedPrograms, CharsetPosting,
                         ::testing::Values(ProgramNamed("vuno"), ProgramNamed("vuno-de")), ProgramTestName());

}  // namespace
}  // namespace vuno::e2e
