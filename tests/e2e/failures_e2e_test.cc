// Runs in a hostile environment: closed console streams, FIFOs and folders where files
// belong, a full disk, a configuration replaced or a signal during the write-back.
// Each ends with its text and exit code and leaves the configuration, the reports and
// the echo area as they must be.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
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

class Failures : public ::testing::TestWithParam<Program> {};

const char* kSetAutoConfig = "SetAuto\r\nStartLog\r\nLastDay 01\r\nLastMon 01\r\nLastYea 95\r\nLastHou 00\r\n"
                             "LastMin 00\r\nLastSec 00\r\n";

void AddAnArea(Board& board) {
  board.AddArea("net", {Arrived("Anna", 2026, 12, 20), Arrived("Bob", 2026, 12, 21), Arrived("Anna", 2026, 12, 21)});
  board.Write("liste.lst", "net\n");
  board.Write("user.bbs", testing::ToString(testing::UserFileBuilder().Add("Anna").Add("Bob").Build()));
}

std::string CannotWrite(const Program& p, const std::string& name) {
  return Pick(p, "\nW-ERROR! Couldn't write ", "\nW-FEHLER! K\x94nnte Datei nicht schreiben : ") + name;
}

std::string LostWriteBackLog(const Program& p) {
  return Pick(p, " HH:MM:SS W-ERROR! Couldn't write VUNO.CFG\n",
              " HH:MM:SS W-FEHLER! K\x94nnte Datei nicht schreiben : VUNO.CFG\n");
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Names in the board's folder other than the ones the run is expected to leave.
std::vector<std::string> FreshFilesIn(const std::string& dir) {
  std::vector<std::string> found;
  DIR* d = opendir(dir.c_str());
  while (dirent* e = d != nullptr ? readdir(d) : nullptr) {
    if (std::string(e->d_name).rfind("vuno.cfg.", 0) == 0) found.push_back(e->d_name);
  }
  if (d != nullptr) closedir(d);
  return found;
}

TEST_P(Failures, ClosedStandardStreamsNeverReachTheConfiguration) {
  const Program& p = GetParam();
  Board board;
  AddAnArea(board);
  const std::string config = "MecFile\r\nLastYea 95\r\nNoTone\r\n";
  board.Write("vuno.cfg", config);
  testing::RunRequest request;
  request.close_standard_streams = true;
  const testing::RunResult run = board.RunWith(p, request);
  ASSERT_TRUE(run.started) << run.error;
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(board.Read("vuno.cfg"), config);
  EXPECT_EQ(board.Read("user.lst"), "  0002 => Anna\n  0001 => Bob\n");
  EXPECT_EQ(board.Read("VUNO.LOG").find("ScribeTally"), std::string::npos);
  EXPECT_NE(board.Read("VUNO.LOG").find("MSG/sec\n\n"), std::string::npos);
}

// `vuno | head -1` from a script: the console's reader goes away, and the run still
// counts, writes its reports and stores its time (SIGPIPE would end it half way).
TEST_P(Failures, AConsolePipeWithoutReaderDoesNotEndTheRun) {
  const Program& p = GetParam();
  Board board;
  AddAnArea(board);
  board.Write("vuno.cfg", kSetAutoConfig);
  testing::RunRequest request;
  request.output_reader_gone = true;
  const testing::RunResult run = board.RunWith(p, request);
  ASSERT_TRUE(run.started) << run.error;
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(board.Read("user.lst"), "  0002 => Anna\n  0001 => Bob\n");
  EXPECT_NE(board.Read("vuno.cfg"), kSetAutoConfig);
  EXPECT_NE(board.Read("VUNO.LOG").find("MSG/sec\n\n"), std::string::npos);
}

// A FIFO without a reader, or a folder, where the run writes a file: the file's own
// "cannot open" text and exit, within seconds. A FIFO read as vuno.cfg has no writer
// and reads as an empty configuration; /dev/null takes the log as before.
TEST_P(Failures, FifosAndFoldersWhereFilesBelong) {
  const Program& p = GetParam();
  struct Case {
    const char* name;
    bool fifo;  // else a folder
    const char* config;
    int exit_code;
    std::string err_tail;
  } cases[] = {
      {"VUNO.LOG", true, "", 253, Pick(p, "\nA-ERROR! Couldn't open VUNO.LOG", "\nA-FEHLER! K\x94nnte Datei nicht bearbeiten : VUNO.LOG")},
      {"msg.lst", true, "", 253, Pick(p, "\nW-ERROR! Couldn't open MSG.LST", "\nW-FEHLER! K\x94nnte Datei nicht bearbeiten : MSG.LST")},
      {"user.lst", true, "", 253, Pick(p, "\nW-ERROR! Couldn't open USER.LST", "\nW-FEHLER! K\x94nnte Datei nicht bearbeiten : USER.LST")},
      {"VUNO.MEC", true, "MecFile\n", 253, Pick(p, "\nW-ERROR! Couldn't open VUNO.MEC", "\nW-FEHLER! K\x94nnte Datei nicht bearbeiten : VUNO.MEC")},
      {"msg.lst", false, "", 253, Pick(p, "\nW-ERROR! Couldn't open MSG.LST", "\nW-FEHLER! K\x94nnte Datei nicht bearbeiten : MSG.LST")},
      {"user.lst", false, "", 253, Pick(p, "\nW-ERROR! Couldn't open USER.LST", "\nW-FEHLER! K\x94nnte Datei nicht bearbeiten : USER.LST")},
      {"vuno.cfg", true, nullptr, 0, Notice(p) + "\a\a"},
      {"", true, "LogFile /dev/null\n", 0, Notice(p) + "\a\a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.fifo ? " as a FIFO" : " as a folder"));
    Board board;
    AddAnArea(board);
    if (c.config != nullptr) board.Write("vuno.cfg", c.config);
    if (*c.name != '\0') {
      if (c.fifo) {
        ASSERT_EQ(mkfifo(board.dir.Path(c.name).c_str(), 0666), 0);
      } else {
        board.dir.MakeDir(c.name);
      }
    }
    testing::RunRequest request;
    request.timeout = 20s;
    const testing::RunResult run = board.RunWith(p, request);
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, c.exit_code);
    if (c.exit_code == 0) {
      EXPECT_EQ(run.err, Banner(p) + c.err_tail);
    } else {
      EXPECT_NE(run.err.find(c.err_tail), std::string::npos) << run.err;
    }
  }
}

// A full disk, made by RLIMIT_FSIZE (SIGXFSZ left to the program), so a write past the limit
// fails as it does when the disk is full. The file that fails is the one made larger
// than the limit.
TEST_P(Failures, FullDiskIsReportedAndTheLastRunIsNotStored) {
  const Program& p = GetParam();
  ::testing::Test::RecordProperty("full_disk", "RLIMIT_FSIZE");
  constexpr uint64_t kLimit = 64 * 1024;
  enum class Grow { kUserList, kMsgList, kBulletin, kLog, kConfig, kEchoArea };
  struct Case {
    const char* what;
    Grow grow;
  } cases[] = {
      {"user.lst", Grow::kUserList}, {"msg.lst", Grow::kMsgList}, {"bulletin", Grow::kBulletin},
      {"log", Grow::kLog},           {"vuno.cfg", Grow::kConfig}, {"echo area", Grow::kEchoArea},
  };
  for (const Case& c : cases) {
    if (c.grow == Grow::kEchoArea && !p.threaded) continue;
    SCOPED_TRACE(c.what);
    Board board;
    std::vector<testing::SquishMessage> messages;
    if (c.grow == Grow::kUserList) {
      for (int i = 0; i < 4000; ++i) messages.push_back(Arrived("Writer " + std::to_string(i), 2026, 12, 20));
    } else if (c.grow == Grow::kMsgList) {
      for (int i = 0; i < 4000; ++i) messages.push_back(Arrived("Anna", 2000 + i / 372, 1 + i / 31 % 12, 1 + i % 31));
    } else {
      messages = {Arrived("Anna", 2026, 12, 20), Arrived("Bob", 2026, 12, 21)};
    }
    board.AddArea("net", messages);
    board.Write("liste.lst", "net\n");
    std::string config = kSetAutoConfig;
    if (c.grow == Grow::kBulletin) {
      config += "MecFile\r\n";
      board.Write("top.mec", std::string(kLimit + 100, 'T'));
    }
    if (c.grow == Grow::kLog) board.Write("VUNO.LOG", std::string(kLimit - 10, 'L'));
    if (c.grow == Grow::kConfig) config += std::string(kLimit, ';') + "\r\n";
    testing::Bytes echo_before;
    if (p.threaded) {
      testing::SquishMessage big = Arrived("Sysop", 2026, 12, 1);
      big.text = std::string(c.grow == Grow::kEchoArea ? kLimit - 2000 : 100, 'x');
      board.AddArea("stats", {big});
      echo_before = testing::LoadSquishFiles(board.dir.Path("stats"))->sqd;
      config += "EchoArea stats\r\n";
    }
    board.Write("vuno.cfg", config);

    testing::RunRequest request;
    request.file_size_limit = kLimit;
    const testing::RunResult run = board.RunWith(p, request);
    ASSERT_TRUE(run.started) << run.error;
    const std::string log = testing::MaskClock(board.Read("VUNO.LOG"));
    switch (c.grow) {
      case Grow::kUserList:
      case Grow::kMsgList:
      case Grow::kBulletin:
      case Grow::kLog: {
        const std::string name = c.grow == Grow::kUserList ? "user.lst"
                                 : c.grow == Grow::kMsgList ? "msg.lst"
                                 : c.grow == Grow::kBulletin ? "VUNO.MEC"
                                                             : "VUNO.LOG";
        EXPECT_EQ(run.exit_code, 253);
        EXPECT_TRUE(EndsWith(run.err, CannotWrite(p, name))) << run.err;
        // The log tells the same, unless the log is what failed; no summary follows.
        if (c.grow != Grow::kLog) {
          EXPECT_TRUE(EndsWith(log, CannotWrite(p, name))) << log;
        }
        EXPECT_EQ(log.find("MSG/sec"), std::string::npos);
        EXPECT_EQ(board.Read("vuno.cfg"), config);
        break;
      }
      case Grow::kConfig:
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_NE(run.err.find(CannotWrite(p, "VUNO.CFG")), std::string::npos) << run.err;
        EXPECT_NE(log.find(LostWriteBackLog(p)), std::string::npos) << log;
        EXPECT_EQ(board.Read("vuno.cfg"), config);
        break;
      case Grow::kEchoArea:
        EXPECT_EQ(run.exit_code, 193);
        EXPECT_TRUE(EndsWith(run.out, "\n ERROR ")) << run.out;
        EXPECT_NE(board.Read("vuno.cfg"), config);  // the reports were safe: the time is stored
        break;
    }
    EXPECT_TRUE(FreshFilesIn(board.dir.path()).empty());
    // Nothing is posted after a failed report; a failed post leaves the area as it was.
    if (p.threaded && c.grow != Grow::kConfig) {
      EXPECT_EQ(testing::LoadSquishFiles(board.dir.Path("stats"))->sqd, echo_before);
    }
  }
}

// Two reports on a full disk: the run names the one whose write failed first. The
// bulletin is written whole by the ranking writer, before user.lst's last bytes go out
// at its close.
TEST_P(Failures, OfTwoFailedReportsTheFirstToFailIsNamed) {
  const Program& p = GetParam();
  Board board;
  AddAnArea(board);
  board.Write("vuno.cfg", std::string(kSetAutoConfig) + "MecFile\r\n");
  for (const char* name : {"user.lst", "VUNO.MEC"}) {
    ASSERT_EQ(symlink("/dev/full", board.dir.Path(name).c_str()), 0);
  }
  const testing::RunResult run = board.Run(p);
  EXPECT_EQ(run.exit_code, 253);
  EXPECT_TRUE(EndsWith(run.err, CannotWrite(p, "VUNO.MEC"))) << run.err;
  EXPECT_TRUE(EndsWith(testing::MaskClock(board.Read("VUNO.LOG")), CannotWrite(p, "VUNO.MEC")));
}

// The area list is a FIFO that the test feeds, so the run waits in its scan while the
// sysop saves an edited vuno.cfg (a new file renamed over the old one).
TEST_P(Failures, ConfigurationReplacedDuringTheRunIsKept) {
  const Program& p = GetParam();
  Board board;
  board.AddArea("net", {Arrived("Anna", 2026, 12, 20)});
  board.Write("vuno.cfg", kSetAutoConfig);
  ASSERT_EQ(mkfifo(board.dir.Path("liste.lst").c_str(), 0666), 0);
  // Held open for writing from the start, so the run's read waits instead of ending.
  const int feed = open(board.dir.Path("liste.lst").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(feed, 0);
  const std::string edited = "; edited during the run\r\nNoTone\r\n";
  testing::RunRequest request;
  request.timeout = 30s;
  request.while_running = [&](pid_t) {
    // user.lst is created after vuno.cfg has been read.
    for (int i = 0; i < 2000 && !board.Exists("user.lst"); ++i) std::this_thread::sleep_for(5ms);
    board.Write("edited.tmp", edited);
    (void)rename(board.dir.Path("edited.tmp").c_str(), board.dir.Path("vuno.cfg").c_str());
    (void)!write(feed, "net\n", 4);
    close(feed);
  };
  const testing::RunResult run = board.RunWith(p, request);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(board.Read("vuno.cfg"), edited);
  EXPECT_NE(run.err.find(CannotWrite(p, "VUNO.CFG")), std::string::npos) << run.err;
  EXPECT_NE(testing::MaskClock(board.Read("VUNO.LOG")).find(LostWriteBackLog(p)), std::string::npos);
  EXPECT_EQ(board.Read("user.lst"), "  0001 => Anna\n");
  EXPECT_TRUE(FreshFilesIn(board.dir.path()).empty());
}

// SIGTERM the moment the write-back's fresh file appears. A configuration of some
// megabytes keeps the file there long enough to be seen; it is made larger when the
// run was too quick.
TEST_P(Failures, SignalDuringTheWriteBackLeavesNoFreshFile) {
  const Program& p = GetParam();
  bool caught = false;
  for (size_t lines = 20000; lines <= 320000 && !caught; lines *= 4) {
    Board board;
    board.AddArea("net", {Arrived("Anna", 2026, 12, 20)});
    board.Write("liste.lst", "net\n");
    std::string config = kSetAutoConfig;
    const std::string comment = "; " + std::string(500, '-') + "\r\n";
    config.reserve(config.size() + lines * comment.size());
    for (size_t i = 0; i < lines; ++i) config += comment;
    board.Write("vuno.cfg", config);
    testing::RunRequest request;
    request.timeout = 120s;
    request.while_running = [&](pid_t pid) {
      const auto end = std::chrono::steady_clock::now() + 100s;
      while (std::chrono::steady_clock::now() < end) {
        if (!FreshFilesIn(board.dir.path()).empty()) {
          kill(pid, SIGTERM);
          caught = true;
          return;
        }
        if (kill(pid, 0) != 0) return;  // ended (and reaped) before it was seen
      }
    };
    const testing::RunResult run = board.RunWith(p, request);
    ASSERT_FALSE(run.timed_out);
    if (!caught) continue;
    EXPECT_EQ(run.signal, SIGTERM);
    EXPECT_TRUE(FreshFilesIn(board.dir.path()).empty());
    const std::string after = board.Read("vuno.cfg");
    // Either the old file, or (when the rename was quicker than the signal) the new one.
    EXPECT_TRUE(after == config ||
                (after.find("LastYea 95\r\n") == std::string::npos && after.size() == config.size() + 1))
        << after.substr(0, 200);
  }
  EXPECT_TRUE(caught) << "the write-back was never seen under way";
}

// Runs on the same board one after the other: the second counts exactly the messages
// that arrived later than the time the first stored.
TEST_P(Failures, SecondRunCountsOnlyWhatArrivedAfterTheStoredTime) {
  const Program& p = GetParam();
  Board board;
  const testing::SquishMessage old = Arrived("Old", 2026, 1, 2);
  board.AddArea("net", {old});
  board.Write("liste.lst", "net\n");
  board.Write("vuno.cfg", kSetAutoConfig);
  ASSERT_EQ(board.Run(p).exit_code, 0);
  EXPECT_EQ(board.Read("user.lst"), "  0001 => Old\n");

  const std::regex block("LastDay (\\d+)\r\nLastMon (\\d+)\r\nLastYea (\\d+)\r\nLastHou (\\d+)\r\n"
                         "LastMin (\\d+)\r\nLastSec (\\d+)\r\n");
  std::smatch m;
  const std::string config = board.Read("vuno.cfg");
  ASSERT_TRUE(std::regex_search(config, m, block)) << config;
  struct tm stored {};
  stored.tm_mday = std::stoi(m[1]);
  stored.tm_mon = std::stoi(m[2]) - 1;
  stored.tm_year = std::stoi(m[3]);
  stored.tm_hour = std::stoi(m[4]);
  stored.tm_min = std::stoi(m[5]);
  stored.tm_sec = std::stoi(m[6]) * 2;
  const time_t at = timegm(&stored);
  auto arrived = [](const std::string& from, time_t when) {
    struct tm t {};
    gmtime_r(&when, &t);
    return Arrived(from, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  };
  // Stamps count in two-second steps: one step before, the stored time itself, one after.
  board.AddArea("net", {old, arrived("Before", at - 2), arrived("Same", at), arrived("After", at + 2),
                        arrived("After", at + 3600)});
  const testing::RunResult second = board.Run(p);
  ASSERT_EQ(second.exit_code, 0);
  EXPECT_EQ(board.Read("user.lst"), "  0002 => After\n");
  EXPECT_TRUE(EndsWith(second.out, Pick(p, "Total => 5 MSGs processed", "Total => 5 MSGs bearbeitet")));
}

// Root may write any file, so under root the run is made as an ordinary user.
TEST_P(Failures, ReadOnlyConfigurationIsReadAndTheLostWriteBackReported) {
  const Program& p = GetParam();
  Board board;
  AddAnArea(board);
  const std::string config = std::string(kSetAutoConfig) + "NoDispUser Bob\r\nLastYea 126\r\n";
  board.Write("vuno.cfg", config);
  ASSERT_EQ(chmod(board.dir.Path("vuno.cfg").c_str(), 0444), 0);
  testing::RunRequest request;
  if (geteuid() == 0) {
    ASSERT_EQ(chmod(board.dir.path().c_str(), 0777), 0);
    request.run_as_user = 65534;
  }
  const testing::RunResult run = board.RunWith(p, request);
  if (!run.started && request.run_as_user && run.error.rfind("execve", 0) == 0) {
    GTEST_SKIP() << "the program cannot be started as user 65534 from this folder: " << run.error;
  }
  ASSERT_TRUE(run.started) << run.error;
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(board.Read("user.lst"), "  0002 => Anna\n");
  EXPECT_EQ(board.Read("vuno.cfg"), config);
  EXPECT_TRUE(EndsWith(run.err, CannotWrite(p, "VUNO.CFG") + "\a")) << run.err;
  EXPECT_EQ(run.err.find(Pick(p, "\nR-ERROR! Couldn't open VUNO.CFG", "\nR-FEHLER!")), std::string::npos);
  EXPECT_NE(testing::MaskClock(board.Read("VUNO.LOG")).find(LostWriteBackLog(p)), std::string::npos);
}

TEST_P(Failures, WriteBackFollowsASymbolicLinkAndKeepsModeAndOwner) {
  const Program& p = GetParam();
  Board board;
  AddAnArea(board);
  board.dir.MakeDir("etc");
  board.Write("etc/vuno.cfg", kSetAutoConfig);
  const std::string real = board.dir.Path("etc/vuno.cfg");
  ASSERT_EQ(chmod(real.c_str(), 0640), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(real.c_str(), 4242, 4343), 0);
  }
  ASSERT_EQ(symlink("etc/vuno.cfg", board.dir.Path("vuno.cfg").c_str()), 0);
  ASSERT_EQ(board.Run(p).exit_code, 0);
  struct stat link {}, target {};
  ASSERT_EQ(lstat(board.dir.Path("vuno.cfg").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  ASSERT_EQ(stat(real.c_str(), &target), 0);
  EXPECT_EQ(target.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(target.st_uid, 4242u);
    EXPECT_EQ(target.st_gid, 4343u);
  }
  EXPECT_NE(board.Read("etc/vuno.cfg"), kSetAutoConfig);
  EXPECT_EQ(board.Read("etc/vuno.cfg").find("LastYea 95"), std::string::npos);
}

// MaxUser is put in front of "user.bbs" as it stands: a folder named with its closing
// separator is read; a folder where the user file should be is a file that cannot be
// opened, and the run goes on with every writer counted as local.
TEST_P(Failures, MaxUserNamingAFolder) {
  const Program& p = GetParam();
  for (bool folder_in_the_way : {false, true}) {
    SCOPED_TRACE(folder_in_the_way ? "user.bbs is a folder" : "MaxUser names the folder");
    Board board;
    AddAnArea(board);
    board.dir.MakeDir("bbs");
    if (folder_in_the_way) {
      board.dir.MakeDir("bbs/user.bbs");
    } else {
      board.Write("bbs/user.bbs", testing::ToString(testing::UserFileBuilder().Add("Bob").Build()));
    }
    board.Write("vuno.cfg", "MaxUser bbs/\n");
    const testing::RunResult run = board.Run(p);
    EXPECT_EQ(run.exit_code, 0);
    if (folder_in_the_way) {
      EXPECT_EQ(board.Read("user.lst"), "  0002 => Anna\n  0001 => Bob\n");
      EXPECT_NE(run.err.find(Pick(p, "\nR-ERROR! Couldn't open bbs/user.bbs",
                                  "\nR-FEHLER! K\x94nnte Datei nicht bearbeiten : bbs/user.bbs")),
                std::string::npos)
          << run.err;
    } else {
      EXPECT_EQ(board.Read("user.lst"), "  0001 => Bob\n");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, Failures, ::testing::ValuesIn(AllPrograms()), ProgramTestName());

}  // namespace
}  // namespace vuno::e2e
