// A sysop who edits vuno.cfg in place (an editor that rewrites the same file) while a
// run is scanning: the run stores its time into the file as it is now, so the edit
// stays, unless the edit set the last-run values or took SetAuto out; then the file
// stays as the sysop wrote it, the lost write-back is reported and nothing is posted.
// The run waits in its scan for an area list the test feeds (a FIFO) while the file is
// edited; a board folder the run may not write makes it store the time in place.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

#include "testing/squish_reader.h"
#include "testing/text_match.h"
#include "testing/user_file_builder.h"
#include "tests/e2e/e2e_board.h"

namespace vuno::e2e {
namespace {

using namespace std::chrono_literals;

class EditDuringTheRun : public ::testing::TestWithParam<Program> {};

const std::string kBlock = "LastDay 01\r\nLastMon 01\r\nLastYea 95\r\nLastHou 00\r\nLastMin 00\r\nLastSec 00\r\n";
const std::string kHead = "SetAuto\r\nNoTone\r\nStartLog\r\n";
const std::string kTail = "BestCount 10\r\n";

// A block of this run's time: any values but the ones of 1995 the board starts with.
const std::string kNewBlock =
    "LastDay \\d\\d\r\nLastMon \\d\\d\r\nLastYea 1\\d\\d\r\nLastHou \\d\\d\r\nLastMin \\d\\d\r\nLastSec \\d\\d\r\n";

std::string Quoted(const std::string& text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(text, special, R"(\$&)");
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  return text.replace(text.find(from), from.size(), to);
}

void WriteInPlace(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
}

TEST_P(EditDuringTheRun, EditIsKeptAndTheTimeStoredUnlessTheEditSetTheLastRun) {
  const Program& p = GetParam();
  const std::string config = kHead + kBlock + kTail + (p.threaded ? "EchoArea stats\r\n" : "");
  struct Case {
    const char* what;
    std::string edited;
    std::string stored;  // a pattern of the file after the run; empty: the edit stays as it is
  } cases[] = {
      {"lines added above StartLog", "; edited\r\nNoDispUser Carl\r\n" + config,
       Quoted("; edited\r\nNoDispUser Carl\r\n" + kHead) + kNewBlock + Quoted(Replaced(config, kHead + kBlock, ""))},
      {"a line added at the end", config + "MaxUser bbs/\r\n",
       Quoted(kHead) + kNewBlock + Quoted(Replaced(config, kHead + kBlock, "") + "MaxUser bbs/\r\n")},
      {"a last-run line written anew with its value", Replaced(config, "LastDay 01", "LastDay 1"),
       Quoted(kHead) + kNewBlock + Quoted(Replaced(config, kHead + kBlock, ""))},
      {"a last-run value changed", Replaced(config, "LastDay 01", "LastDay 15"), ""},
      {"the year written out", Replaced(config, "LastYea 95", "LastYea 1995"),
       Quoted(kHead) + kNewBlock + Quoted(Replaced(config, kHead + kBlock, ""))},
      {"another year written out", Replaced(config, "LastYea 95", "LastYea 2025"), ""},
      {"SetAuto taken out", Replaced(config, "SetAuto\r\n", ""), ""},
  };
  for (const bool in_place : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (in_place ? ", stored in place" : ""));
      Board board;
      board.AddArea("net", {Arrived("Anna", 2026, 12, 20), Arrived("Bob", 2026, 12, 21)});
      board.Write("user.bbs", testing::ToString(testing::UserFileBuilder().Add("Anna").Add("Bob").Build()));
      if (p.threaded) board.AddArea("stats", {Arrived("Sysop", 2026, 12, 1)});
      board.Write("vuno.cfg", config);
      testing::RunRequest request;
      // The run empties both lists after it has read vuno.cfg.
      for (const char* name : {"user.lst", "msg.lst"}) board.Write(name, "old\n");
      if (in_place) {
        // Files the run writes exist and may be written; no new file can be made.
        board.Write("VUNO.LOG", "");
        for (const std::string& name : board.dir.Names()) {
          ASSERT_EQ(chmod(board.dir.Path(name).c_str(), 0666), 0);
        }
        if (geteuid() == 0) request.run_as_user = 65534;
      }
      ASSERT_EQ(mkfifo(board.dir.Path("liste.lst").c_str(), 0666), 0);
      if (in_place) {
        ASSERT_EQ(chmod(board.dir.path().c_str(), 0555), 0);
      }
      const int feed = open(board.dir.Path("liste.lst").c_str(), O_RDWR | O_CLOEXEC);
      ASSERT_GE(feed, 0);
      const testing::Bytes echo_before = p.threaded ? testing::LoadSquishFiles(board.dir.Path("stats"))->sqd : testing::Bytes();
      request.timeout = 30s;
      request.while_running = [&](pid_t) {
        for (int i = 0; i < 2000 && board.Read("user.lst") != ""; ++i) std::this_thread::sleep_for(5ms);
        WriteInPlace(board.dir.Path("vuno.cfg"), c.edited);
        (void)!write(feed, "net\n", 4);
        close(feed);
      };
      struct stat before {}, now {};
      ASSERT_EQ(stat(board.dir.Path("vuno.cfg").c_str(), &before), 0);
      const testing::RunResult run = board.RunWith(p, request);
      ASSERT_EQ(chmod(board.dir.path().c_str(), 0700), 0);
      ASSERT_EQ(stat(board.dir.Path("vuno.cfg").c_str(), &now), 0);
      if (!run.started && request.run_as_user && run.error.rfind("execve", 0) == 0) {
        GTEST_SKIP() << "the program cannot be started as user 65534 from this folder: " << run.error;
      }
      ASSERT_FALSE(run.timed_out);
      EXPECT_EQ(run.exit_code, 0) << run.err;
      EXPECT_EQ(board.Read("user.lst"), "  0001 => Anna\n  0001 => Bob\n");
      const std::string after = board.Read("vuno.cfg");
      const std::string lost = Pick(p, "\nW-ERROR! Couldn't write VUNO.CFG", "\nW-FEHLER! K\x94nnte Datei nicht schreiben : VUNO.CFG");
      const std::string nothing_posted =
          Pick(p, "\nNothing posted: the time of this run could not be stored",
               "\nNichts gesendet: Die Zeit dieses Laufs konnte nicht gespeichert werden");
      const std::string log = testing::MaskClock(board.Read("VUNO.LOG"));
      const bool posted = p.threaded && testing::LoadSquishFiles(board.dir.Path("stats"))->sqd != echo_before;
      if (!c.stored.empty()) {
        EXPECT_TRUE(std::regex_match(after, std::regex(c.stored))) << after;
        EXPECT_EQ(now.st_ino == before.st_ino, in_place);
        EXPECT_EQ(run.err.find(lost), std::string::npos) << run.err;
        EXPECT_EQ(posted, p.threaded);
      } else {
        EXPECT_EQ(after, c.edited);
        EXPECT_EQ(now.st_ino, before.st_ino);
        EXPECT_TRUE(run.err.ends_with(lost + (p.threaded ? nothing_posted : "") + " ")) << run.err;
        EXPECT_NE(log.find(Pick(p, " HH:MM:SS W-ERROR! Couldn't write VUNO.CFG\n",
                                " HH:MM:SS W-FEHLER! K\x94nnte Datei nicht schreiben : VUNO.CFG\n")),
                  std::string::npos)
            << log;
        EXPECT_EQ(log.find(" HH:MM:SS " + nothing_posted.substr(1) + "\n") != std::string::npos, p.threaded) << log;
        EXPECT_FALSE(posted);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, EditDuringTheRun, ::testing::ValuesIn(AllPrograms()), ProgramTestName());

class PostOfAPeriod : public ::testing::TestWithParam<Program> {};

// A ranking is posted only for a period whose end was stored: otherwise the next run
// counts the same messages again and posts them then. A run that stores nothing
// because it is asked to store nothing posts as before.
TEST_P(PostOfAPeriod, NothingIsPostedWhenTheTimeCouldNotBeStored) {
  const Program& p = GetParam();
  constexpr uint64_t kLimit = 64 * 1024;
  enum class Config { kReadOnly, kFullDisk, kFromSwitch, kWithoutSetAuto };
  struct Case {
    const char* what;
    Config config;
    bool posted;
  } cases[] = {
      {"read-only vuno.cfg", Config::kReadOnly, false},
      {"disk full", Config::kFullDisk, false},
      {"-c names the configuration", Config::kFromSwitch, true},
      {"without SetAuto", Config::kWithoutSetAuto, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    board.AddArea("net", {Arrived("Anna", 2026, 12, 20)});
    board.AddArea("stats", {Arrived("Sysop", 2026, 12, 1)});
    board.Write("liste.lst", "net\n");
    std::string config = "EchoArea stats\r\n" + kHead + kBlock;
    if (c.config == Config::kWithoutSetAuto) config = Replaced(config, "SetAuto\r\n", "");
    if (c.config == Config::kFullDisk) config += std::string(kLimit, ';') + "\r\n";
    board.Write(c.config == Config::kFromSwitch ? "other.cfg" : "vuno.cfg", config);
    testing::RunRequest request;
    if (c.config == Config::kFromSwitch) request.args = {"-c", "other.cfg"};
    if (c.config == Config::kFullDisk) request.file_size_limit = kLimit;
    if (c.config == Config::kReadOnly) {
      ASSERT_EQ(chmod(board.dir.Path("vuno.cfg").c_str(), 0444), 0);
      if (geteuid() == 0) {
        ASSERT_EQ(chmod(board.dir.path().c_str(), 0777), 0);
        for (const std::string& name : board.dir.Names()) {
          if (name == "vuno.cfg") continue;
          ASSERT_EQ(chmod(board.dir.Path(name).c_str(), 0666), 0);
        }
        request.run_as_user = 65534;
      }
    }
    const testing::Bytes echo_before = testing::LoadSquishFiles(board.dir.Path("stats"))->sqd;
    const testing::RunResult run = board.RunWith(p, request);
    if (!run.started && request.run_as_user && run.error.rfind("execve", 0) == 0) {
      GTEST_SKIP() << "the program cannot be started as user 65534 from this folder: " << run.error;
    }
    ASSERT_TRUE(run.started) << run.error;
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const std::string nothing_posted = Pick(p, "Nothing posted: the time of this run could not be stored",
                                            "Nichts gesendet: Die Zeit dieses Laufs konnte nicht gespeichert werden");
    const std::string log = testing::MaskClock(board.Read("VUNO.LOG"));
    EXPECT_EQ(testing::LoadSquishFiles(board.dir.Path("stats"))->sqd != echo_before, c.posted);
    if (c.posted) {
      EXPECT_EQ(run.err.find(nothing_posted), std::string::npos) << run.err;
      EXPECT_EQ(log.find(nothing_posted), std::string::npos) << log;
    } else {
      EXPECT_TRUE(run.err.ends_with("VUNO.CFG\n" + nothing_posted + " ")) << run.err;
      EXPECT_NE(log.find("VUNO.CFG\n HH:MM:SS " + nothing_posted + "\n"), std::string::npos) << log;
      EXPECT_EQ(board.Read("vuno.cfg"), config);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ThreadedPrograms, PostOfAPeriod,
                         ::testing::Values(ProgramNamed("vuno"), ProgramNamed("vuno-de")), ProgramTestName());

}  // namespace
}  // namespace vuno::e2e
