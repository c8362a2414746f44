// The JSON document as the four programs write it, checked against its layout as
// vuno-json(5) describes it (tests/e2e/json_schema.py): every field named there, in its
// order, with its type and nothing beside it, on boards that fill every list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/process_runner.h"
#include "testing/python_json.h"
#include "testing/user_file_builder.h"
#include "tests/e2e/e2e_board.h"
#include "tests/e2e/web_board.h"

namespace vuno::e2e {
namespace {

// "" when the document holds to its layout, else what the check found.
std::string SchemaProblems(Board& board, const std::string& document) {
  board.Write("checked.json", document);
  testing::RunRequest request;
  request.program = *testing::FindOnPath("python3");
  request.args = {VUNO_JSON_SCHEMA, board.dir.Path("checked.json")};
  const testing::RunResult run = testing::RunProgram(request);
  if (run.exit_code == 0 && run.out.empty()) return "";
  return "exit " + std::to_string(run.exit_code) + ": " + run.out + run.err;
}

// Every format and every state of an area; quoting writers with programs and
// addresses; a writer of Cyrillic name (CP866); messages of a day that is none.
void MakeFullBoard(Board& board) {
  std::vector<testing::SquishMessage> echo;
  for (int i = 0; i < 6; ++i) {
    testing::SquishMessage m = Arrived("Quinn Quoter", 2024, 6, 3, 10, i);
    m.control = "\x01MSGID: 2:5020/1@fidonet 0000000" + std::to_string(i) + "\x01PID: QEd 1.0";
    m.text = "> a\r AB> b\rmine\r--- Tear 1\r * Origin: Q (2:5020/1)\r";
    echo.push_back(m);
  }
  echo.push_back(Arrived("\x80\xAD\xAD\xA0", 2024, 6, 31, 11));  // 31 June: no day
  board.AddArea("echo", echo);
  std::vector<testing::SquishMessage> others;
  for (int i = 0; i < 3; ++i) {
    testing::SquishMessage m = Arrived("Anna", 2024, 6, 5, 12, i);
    m.text = "hi\r--- Wrong 9\r * Origin: Anna's (home) (1:234/5.6)\r";
    others.push_back(m);
  }
  board.AddJamArea("jam", others);
  board.AddMsgArea("net", others);
  board.Write("damaged.SQD", std::string(100, '\0'));
  board.Write("liste.lst", "echo\r\njam\r\nnet\r\ndamaged\r\nmissing\r\n");
  testing::UserFileBuilder users;
  for (const char* name : {"Anna", "Quinn Quoter"}) users.Add(name);
  board.Write("user.bbs", testing::ToString(users.Build()));
  board.Write("vuno.cfg", "Charset CP866\r\nHtmlFile stats.html\r\nJsonFile stats.json\r\n");
}

class JsonSchema : public ::testing::TestWithParam<Program> {
 protected:
  void SetUp() override {
    if (const auto missing = testing::PythonJsonMissing()) GTEST_SKIP() << *missing;
  }
};

TEST_P(JsonSchema, TheDocumentHoldsToItsLayout) {
  const Program& p = GetParam();
  Board full, web;
  MakeFullBoard(full);
  MakeWebBoard(web, "MecFile\r\nAddress 2:240/5\r\nHtmlFile stats.html\r\nJsonFile stats.json\r\n");
  for (Board* board : {&full, &web}) {
    const testing::RunResult run = board->Run(p);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(SchemaProblems(*board, board->Read("stats.json")), "");
  }
  // The second run knows the first one's ranking.
  ASSERT_EQ(full.Run(p).exit_code, 0);
  EXPECT_EQ(SchemaProblems(full, full.Read("stats.json")), "");
  // The lists the full board is made to fill are filled, so their elements were checked.
  EXPECT_EQ(testing::JsonMismatches(full.Read("stats.json"),
                                    {{"areas/#", "5"}, {"quoters/#", "2"}, {"programs/#", "2"},
                                     {"networks/#", "2"}, {"zones/#", "2"}, {"totals/undated", "1"},
                                     {"ranking/0/previous_rank", "1"}}),
            "");
}

// The check itself finds what it is there to find.
TEST(JsonSchemaCheck, FindsAFieldLeftOutAddedOrOfTheWrongKind) {
  if (const auto missing = testing::PythonJsonMissing()) GTEST_SKIP() << *missing;
  Board board;
  MakeFullBoard(board);
  ASSERT_EQ(board.Run(AllPrograms().front()).exit_code, 0);
  const std::string doc = board.Read("stats.json");
  ASSERT_EQ(SchemaProblems(board, doc), "");
  const struct {
    const char* what;
    const char* script;
  } kBroken[] = {
      {"left out", "del doc['zones']"},
      {"added", "doc['totals']['extra'] = 1"},
      {"wrong kind", "doc['writers'][0]['local'] = 1"},
      {"out of order", "doc['days'].reverse(); doc['days'].append(doc['days'][0])"},
      {"no date", "doc['period']['to'] = '2026-12-25 10:00'"},
      {"no share", "doc['quoters'][0]['share'] = 12.34"},
  };
  for (const auto& broken : kBroken) {
    const auto changed = testing::JsonScript(
        doc, std::string(broken.script) + "\nout(json.dumps(doc, indent=2, ensure_ascii=False))\n");
    ASSERT_TRUE(changed.has_value()) << broken.what;
    EXPECT_NE(SchemaProblems(board, *changed), "") << broken.what;
  }
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, JsonSchema, ::testing::ValuesIn(AllPrograms()), ProgramTestName());

}  // namespace
}  // namespace vuno::e2e
