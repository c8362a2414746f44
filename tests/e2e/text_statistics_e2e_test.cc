// What the web reports tell of the messages' texts, as whole runs of the four programs
// write it: lines and quotes per writer, the quoters, the programs, the nets and zones
// the mail came from, each area's busiest writers, and how the ranking moved since
// the USER.LST the previous run left.
#include <gtest/gtest.h>

#include "testing/python_json.h"
#include "testing/user_file_builder.h"
#include "tests/e2e/e2e_board.h"

namespace vuno::e2e {
namespace {

using testing::JsonExpectation;

// A Squish echo area of a quoting writer (control information with a MSGID and a PID)
// and a writer whose text has no line end, and a JAM area whose messages carry a PID
// subfield and name their net on the origin line only.
void MakeTextBoard(Board& board) {
  std::vector<testing::SquishMessage> echo;
  for (int i = 0; i < 5; ++i) {
    testing::SquishMessage m = Arrived("Quinn Quoter", 2024, 6, 3, 10, i);
    m.control = "\x01MSGID: 2:5020/1@fidonet 0000000" + std::to_string(i) + "\x01PID: QEd 1.0";
    m.text = "> a\r AB> b\rmine\r\r\nSEEN-BY: 5020/1\r--- Tear 1\r * Origin: Q (2:5020/1)\r";
    echo.push_back(m);
  }
  for (int i = 0; i < 2; ++i) {
    testing::SquishMessage m = Arrived("Bob", 2024, 6, 4, 11, i);
    m.text = "no line end";
    echo.push_back(m);
  }
  board.AddArea("echo", echo);

  testing::JamBuilder jam;
  for (int i = 0; i < 6; ++i) {
    testing::SquishMessage m = Arrived("Anna", 2024, 6, 5, 12, i);
    m.to = "All";
    m.subject = "Hi";
    m.text = "hi\r\nthere\r\n--- Wrong 9\r\n * Origin: Anna's (home) (1:234/5.6)\r\n";
    testing::JamMessage j = AsJamMessage(m);
    j.subfields.push_back({testing::jam_id::kPid, 0, "JamEd 2"});
    jam.Add(j);
  }
  if (!jam.Build().Write(board.dir.Path("jam"))) FAIL() << "cannot write the JAM area";
  board.Write("liste.lst", "echo\r\njam\r\n");
  testing::UserFileBuilder users;
  for (const char* name : {"Anna", "Quinn Quoter", "Bob"}) users.Add(name);
  board.Write("user.bbs", testing::ToString(users.Build()));
  board.Write("vuno.cfg", "HtmlFile stats.html\r\nJsonFile stats.json\r\n");
}

class TextStatistics : public ::testing::TestWithParam<Program> {};

TEST_P(TextStatistics, TheDocumentAndThePageTellWhatTheTextsHold) {
  const Program& p = GetParam();
  Board board;
  MakeTextBoard(board);
  ASSERT_EQ(board.Run(p).exit_code, 0);
  const std::string html = board.Read("stats.html");
  for (const char* id : {"quoters-table", "programs-table", "networks-table", "zones-table"}) {
    EXPECT_NE(html.find(std::string("<table id=\"") + id + "\">"), std::string::npos) << id;
  }
  EXPECT_NE(html.find(p.german ? "Zitatanteil" : "Quoted"), std::string::npos);
  EXPECT_NE(html.find(">JamEd</td>"), std::string::npos);
  EXPECT_NE(html.find(">1:234</td>"), std::string::npos);
  // No USER.LST before the run: no column of changes on the page.
  EXPECT_EQ(html.find("class=\"n move"), std::string::npos);
  if (const auto missing = testing::PythonJsonMissing()) GTEST_SKIP() << *missing;
  EXPECT_EQ(testing::JsonMismatches(board.Read("stats.json"), {
      {"writers", R"([{"name": "Anna", "messages": 6, "local": true, "lines": 12, "quoted": 0},
                      {"name": "Quinn Quoter", "messages": 5, "local": true, "lines": 20, "quoted": 10},
                      {"name": "Bob", "messages": 2, "local": true, "lines": 2, "quoted": 0}])"},
      {"quoters", R"([{"name": "Quinn Quoter", "messages": 5, "lines": 20, "quoted": 10, "share": 50.0},
                      {"name": "Anna", "messages": 6, "lines": 12, "quoted": 0, "share": 0.0}])"},
      {"programs", R"([{"program": "JamEd", "messages": 6}, {"program": "QEd", "messages": 5}])"},
      {"networks", R"([{"network": "1:234", "messages": 6}, {"network": "2:5020", "messages": 5}])"},
      {"zones", R"([{"zone": 1, "messages": 6}, {"zone": 2, "messages": 5}])"},
      {"areas/0/writers", R"([{"name": "Quinn Quoter", "messages": 5}, {"name": "Bob", "messages": 2}])"},
      {"areas/1/writers", R"([{"name": "Anna", "messages": 6}])"},
      {"ranking", R"([{"rank": 1, "name": "Anna", "messages": 6, "previous_rank": null},
                      {"rank": 2, "name": "Quinn Quoter", "messages": 5, "previous_rank": null},
                      {"rank": 3, "name": "Bob", "messages": 2, "previous_rank": null}])"},
  }), "");
}

// The USER.LST of the run before: Bob first, Quinn second, Anna not in it.
TEST_P(TextStatistics, EachPlaceShowsHowItMovedSinceThePreviousRun) {
  const Program& p = GetParam();
  Board board;
  MakeTextBoard(board);
  board.Write("user.lst", "  0009 => Bob\n  0004 => Quinn Quoter\n");
  ASSERT_EQ(board.Run(p).exit_code, 0);
  const std::string html = board.Read("stats.html");
  EXPECT_NE(html.find(std::string("<td class=\"n move new\">") + (p.german ? "neu" : "new") + "</td>"), std::string::npos);
  EXPECT_NE(html.find("<td class=\"n move\"></td>"), std::string::npos);  // Quinn stays second
  EXPECT_NE(html.find("<td class=\"n move down\">-2</td>"), std::string::npos);
  EXPECT_NE(html.find(p.german ? ">Ver\xC3\xA4nderung</th>" : ">Change</th>"), std::string::npos);
  EXPECT_EQ(board.Read("user.lst"), "  0006 => Anna\n  0005 => Quinn Quoter\n  0002 => Bob\n");
  if (const auto missing = testing::PythonJsonMissing()) GTEST_SKIP() << *missing;
  EXPECT_EQ(testing::JsonMismatches(board.Read("stats.json"), {
      {"ranking/0/previous_rank", "null"},
      {"ranking/1/previous_rank", "2"},
      {"ranking/2/previous_rank", "1"},
  }), "");

  // The run's own USER.LST is the next run's previous one: nothing moved.
  ASSERT_EQ(board.Run(p).exit_code, 0);
  EXPECT_EQ(testing::JsonMismatches(board.Read("stats.json"), {
      {"ranking/0/previous_rank", "1"},
      {"ranking/1/previous_rank", "2"},
      {"ranking/2/previous_rank", "3"},
  }), "");
  EXPECT_EQ(board.Read("stats.html").find("move new"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, TextStatistics, ::testing::ValuesIn(AllPrograms()), ProgramTestName());

}  // namespace
}  // namespace vuno::e2e
