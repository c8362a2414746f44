// What sets the builds apart beyond their texts: the single-tasking programs take their
// day table first and stop with 128 without it, they link no message-base code, and
// the threaded programs give the same reports on every run, whatever the threads do.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "testing/process_runner.h"
#include "testing/text_match.h"
#include "testing/user_file_builder.h"
#include "tests/e2e/e2e_board.h"

namespace vuno::e2e {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

TEST(BuildVariants, SingleTaskingProgramsEndWith128WithoutTheirDayTable) {
  if (kSanitized) GTEST_SKIP() << "sanitizers reserve address space of their own";
  const std::optional<std::string> prlimit = testing::FindOnPath("prlimit");
  if (!prlimit) GTEST_SKIP() << "prlimit (util-linux) is not on PATH";
  for (const char* name : {"vuno-dos", "vuno-dos-de"}) {
    SCOPED_TRACE(name);
    const Program& p = ProgramNamed(name);
    Board board;
    board.Write("liste.lst", "");
    // Somewhere between "cannot even load" and "runs" lies the limit at which only the
    // day table is missing.
    bool seen = false;
    for (long limit = 3 << 20; limit <= 24 << 20 && !seen; limit += 128 << 10) {
      testing::RunRequest request;
      request.program = *prlimit;
      request.args = {"--as=" + std::to_string(limit), p.path};
      request.working_dir = board.dir.path();
      const testing::RunResult run = testing::RunProgram(request);
      if (run.exit_code != 128) continue;
      // Below that limit the program may find no memory even before its banner; it
      // ends the same way, only without the banner.
      const std::string text =
          p.german ? "\a\nNicht gen\x81gend Speicherplatz vorhanden" : "\a\nInsufficient memory available";
      EXPECT_TRUE(run.err == text || run.err == Banner(p) + text) << run.err;
      EXPECT_FALSE(board.Exists("VUNO.LOG"));
      seen = run.err == Banner(p) + text;
    }
    EXPECT_TRUE(seen);
  }
}

TEST(BuildVariants, OnlyTheThreadedProgramsCarryMessageBaseCode) {
  const std::optional<std::string> nm = testing::FindOnPath("nm");
  if (!nm) GTEST_SKIP() << "nm (binutils) is not on PATH";
  for (const Program& p : AllPrograms()) {
    SCOPED_TRACE(p.name);
    testing::RunRequest request;
    request.program = *nm;
    request.args = {"-C", p.path};
    const testing::RunResult run = testing::RunProgram(request);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out.find("vuno::msgbase::") != std::string::npos, p.threaded);
    EXPECT_EQ(run.out.find("vuno::platform::Worker::Start") != std::string::npos, true);
    // Only the threaded worker layer starts a thread. An external call cannot be inlined
    // away, as a function of the program's own could.
    EXPECT_EQ(run.out.find(" U pthread_create") != std::string::npos, p.threaded);
  }
}

TEST(BuildVariants, ThreadedRunsGiveTheSameReportsEveryTime) {
  for (const char* name : {"vuno", "vuno-de"}) {
    SCOPED_TRACE(name);
    const Program& p = ProgramNamed(name);
    Board board;
    std::vector<testing::SquishMessage> messages;
    testing::UserFileBuilder users;
    for (int w = 0; w < 300; ++w) {
      const std::string writer = "Writer " + std::to_string(w);
      if (w % 3 != 0) users.Add(writer);
      for (int m = 0; m <= w % 17; ++m) messages.push_back(Arrived(writer, 1995, 1 + m % 12, 1 + w % 28));
    }
    board.AddArea("one", messages);
    board.AddArea("two", messages);
    board.Write("liste.lst", "one\ntwo\n");
    board.Write("user.bbs", testing::ToString(users.Build()));
    board.Write("vuno.cfg", "MecFile\nNoDispUser Writer_1\nBestCount 150\n");
    std::string first_users, first_stats, first_mec;
    for (int run = 0; run < 25; ++run) {
      ASSERT_EQ(board.Run(p).exit_code, 0);
      const std::string users_list = board.Read("user.lst");
      const std::string stats = board.Read("msg.lst");
      const std::string mec = testing::MaskClock(board.Read("VUNO.MEC"));
      if (run == 0) {
        first_users = users_list;
        first_stats = stats;
        first_mec = mec;
        EXPECT_EQ(std::count(users_list.begin(), users_list.end(), '\n'), 150);
        continue;
      }
      ASSERT_EQ(users_list, first_users) << "run " << run;
      ASSERT_EQ(stats, first_stats) << "run " << run;
      ASSERT_EQ(mec, first_mec) << "run " << run;
    }
  }
}

}  // namespace
}  // namespace vuno::e2e
