// Inputs far larger than a board's: an area list of 100,000 lines, a configuration of
// 10,000 hidden names, a user file of 100,000 users. Each run must end normally, count
// every line, name and record, and stay linear in its input.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testing/user_file_builder.h"
#include "tests/limits/limits_board.h"

namespace vuno::limits {
namespace {

// The parameter is the program under test; boards are made inside the tests, and a fresh one for
// each record size in the last test.
class InputLimits : public ::testing::TestWithParam<Program> {};

// `format` must take exactly one int, as it reaches snprintf unchecked by its type. Text beyond 63
// characters is cut off. "real/a%06d" with 500 gives "real/a000500".
std::string Numbered(const char* format, int n) {
  char text[64];
  std::snprintf(text, sizeof text, format, n);
  return text;
}

TEST_P(InputLimits, AreaListOfHundredThousandLinesCountsEveryLine) {
  constexpr int kLines = 100000;
  constexpr int kRealEvery = 1000;  // 100 real areas among 99,900 missing ones
  Board board;
  board.dir.MakeDir("real");
  std::string list;
  for (int i = 0; i < kLines; ++i) {
    if (i % kRealEvery == kRealEvery / 2) {
      const std::string base = Numbered("real/a%06d", i);
      // Three messages in each of 100 areas make the 300 of the total line; Anna's two and Bob's
      // one make the 200 and 100 of user.lst.
      board.AddArea(base, {Arrived("Anna", 1995, 3, 4), Arrived("Bob", 1995, 3, 4),
                           Arrived("Anna", 1995, 3, 5)});
      list += base + "\r\n";
    } else {
      list += Numbered("missing/m%06d", i) + "\r\n";
    }
  }
  board.Write("liste.lst", list);
  board.Write("vuno.cfg", "; limits\r\n");
  board.Write("user.bbs",
              testing::ToString(testing::UserFileBuilder().Add("Anna").Add("Bob").Build()));

  const testing::RunResult run = board.Run(GetParam());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(Count(run.out, "\n Processing real/a"), 100u);
  EXPECT_EQ(Count(run.out, ".SQD   ...   3"), 100u);
  EXPECT_NE(run.out.find("\n\n Total => 300 MSGs processed"), std::string::npos);
  // 100,000 lines less 100 real areas: each missing area must be reported once on the error stream
  // and once in the log.
  EXPECT_EQ(Count(run.err, "\nR-ERROR! Couldn't open missing/m"), 99900u);
  EXPECT_NE(run.err.find("!!! Errors found !!!"), std::string::npos);
  const std::string log = board.Read("VUNO.LOG");
  EXPECT_EQ(Count(log, "\nR-ERROR! Couldn't open missing/m"), 99900u);
  EXPECT_EQ(Count(log, " Processing real/a"), 100u);
  // Missing areas count as scanned here, while the message total comes from the real ones alone.
  EXPECT_NE(log.find(" End. Scanned 100000 Areas = 300 MSGs"), std::string::npos);
  EXPECT_EQ(board.Read("user.lst"), "  0200 => Anna\n  0100 => Bob\n");
}

TEST_P(InputLimits, TenThousandHiddenNames) {
  constexpr int kHidden = 10000;
  constexpr int kWriters = 10005;
  Board board;
  std::string config = "; limits\r\n";
  // The underscore stands for the space of the name: "Writer_00001" is meant to hide "Writer
  // 00001". Five writers, 10001 to 10005, have no such line.
  for (int i = 1; i <= kHidden; ++i) config += Numbered("NoDispUser Writer_%05d\r\n", i);
  board.Write("vuno.cfg", config);
  std::vector<testing::SquishMessage> messages;
  for (int i = 1; i <= kWriters; ++i)
    messages.push_back(Arrived(Numbered("Writer %05d", i), 1995, 3, 4));
  board.AddArea("echo", messages);
  board.Write("liste.lst", "echo\r\n");
  board.Write("user.bbs", "");  // an empty roster: every writer is local

  const testing::RunResult run = board.Run(GetParam());
  EXPECT_EQ(run.exit_code, 0);
  // The threaded program hides every name; the single-tasking one keeps the first 20.
  const int first_shown = GetParam().threaded ? kHidden + 1 : 21;
  // All writers have one message, so the rows are expected in number order, which is both chain
  // and name order. That makes 5 rows for the threaded program and 9,985 for the other.
  std::string expected;
  for (int i = first_shown; i <= kWriters; ++i) expected += Numbered("  0001 => Writer %05d\n", i);
  const std::string user_lst = board.Read("user.lst");
  EXPECT_EQ(Lines(user_lst).size(), static_cast<size_t>(kWriters - first_shown + 1));
  // Compared inside EXPECT_TRUE so that a failure prints the first 400 bytes instead of two lists
  // of thousands of rows.
  EXPECT_TRUE(user_lst == expected) << user_lst.substr(0, 400);
}

TEST_P(InputLimits, HundredThousandUsersAreAllLocal) {
  constexpr int kUsers = 100000;
  // The whole check is made for both record sizes, since the place of a user in the file depends
  // on the size.
  for (testing::UserRecordSize size :
       {testing::UserRecordSize::k240, testing::UserRecordSize::k460}) {
    SCOPED_TRACE(static_cast<int>(size));
    Board board;
    testing::UserFileBuilder users(size);
    for (int i = 0; i < kUsers; ++i) users.Add(Numbered("User %06d", i));
    board.Write("user.bbs", testing::ToString(users.Build()));
    std::vector<testing::SquishMessage> messages;
    // Appends to the one `messages` vector, so the calls below fix the order of the chain. Each
    // name gets its own count, which tells the rows apart and settles their order.
    auto add = [&](const std::string& from, int times) {
      for (int i = 0; i < times; ++i) messages.push_back(Arrived(from, 1995, 3, 4));
    };
    add("Stranger", 5);
    add("User 099999", 3);  // the last record
    add("User 050000", 2);
    add("User 000000", 1);
    add("User 09999", 4);   // a name that begins the last ten roster names
    add("User 100000", 6);  // one past the roster
    board.AddArea("echo", messages);
    board.Write("liste.lst", "echo\r\n");
    board.Write("vuno.cfg", "; limits\r\n");

    const testing::RunResult run = board.Run(GetParam());
    EXPECT_EQ(run.exit_code, 0);
    // "Stranger" with 5 and "User 100000" with 6 would lead the list if they were taken as local.
    // "User 09999" is listed although no record has exactly that name: beginning a roster name is
    // enough. The names from the first, middle and last record show that the whole roster is
    // searched.
    EXPECT_EQ(board.Read("user.lst"),
              "  0004 => User 09999\n  0003 => User 099999\n  0002 => User 050000\n  0001 => User "
              "000000\n");
  }
}

// The program's name becomes part of the test's name, where GoogleTest takes only letters, digits
// and underscores; hence "vuno_dos".
INSTANTIATE_TEST_SUITE_P(Programs, InputLimits, ::testing::ValuesIn(Programs()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vuno::limits
