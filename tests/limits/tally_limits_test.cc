// More writers than a 16-bit count holds (70,000), one of them with more messages than
// one (66,000): nothing wraps, the ranking is cut at the default BestCount of 65,535, and
// the day, month, year and grand totals of MSG.LST are the full numbers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/limits/limits_board.h"

namespace vuno::limits {
namespace {

class TallyLimits : public ::testing::TestWithParam<Program> {};

TEST_P(TallyLimits, MoreThan65535WritersAndMessages) {
  constexpr int kTopMessages = 66000;
  constexpr int kOthers = 69999;
  Board board;
  std::vector<testing::SquishMessage> messages;
  messages.reserve(kTopMessages + kOthers);
  for (int i = 0; i < kTopMessages; ++i) messages.push_back(Arrived("Top", 1995, 3, 4));
  char name[16];
  for (int i = 1; i <= kOthers; ++i) {
    std::snprintf(name, sizeof name, "W%05d", i);
    messages.push_back(Arrived(name, 1995, 3, 5));
  }
  board.AddArea("echo", messages);
  board.Write("liste.lst", "echo\r\n");
  board.Write("vuno.cfg", "; limits\r\n");
  board.Write("user.bbs", "");  // an empty roster: every writer is local

  const testing::RunResult run = board.Run(GetParam());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.out.find("\n Processing echo.SQD   ...   135999"), std::string::npos);
  EXPECT_NE(run.out.find("\n\n Total => 135999 MSGs processed"), std::string::npos);
  EXPECT_NE(board.Read("VUNO.LOG").find(" End. Scanned 1 Areas = 135999 MSGs"), std::string::npos);

  const std::string user_lst = board.Read("user.lst");
  const std::vector<std::string_view> lines = Lines(user_lst);
  ASSERT_EQ(lines.size(), 65535u);
  EXPECT_EQ(lines[0], "  66000 => Top");
  EXPECT_EQ(lines[1], "  0001 => W00001");
  EXPECT_EQ(lines.back(), "  0001 => W65534");

  EXPECT_EQ(board.Read("msg.lst"),
            "\n 04/03 -> 66000 MSGs \n 05/03 -> 69999 MSGs "
            "\n  Total on month 03 => 135999\n"
            "\n   Total for the year 95 => 135999\n\n"
            "\n Total until now => 135999\n");
}

INSTANTIATE_TEST_SUITE_P(Programs, TallyLimits, ::testing::ValuesIn(Programs()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vuno::limits
