// Where the web reports go: never over a file of the board (whatever name, link or
// spelling reaches it), through symbolic links (also links that lead nowhere yet), and
// in place where the web folder takes no new file.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "testing/user_file_builder.h"
#include "tests/e2e/e2e_board.h"

namespace vuno::e2e {
namespace {

class WebReportFiles : public ::testing::TestWithParam<Program> {};

// A board with a Squish area, a JAM area in lower case, a missing area, a *.MSG area
// (1.msg and 2.msg), a user file,
// frame files, the bulletin and, for the programs that post, an echo area.
void MakeBoard(Board& board, const Program& p, const std::string& keys) {
  board.AddArea("net", {Arrived("Anna", 2024, 6, 3), Arrived("Bob", 2024, 6, 4)});
  board.AddJamArea("jam", {Arrived("Anna", 2024, 6, 5)}, testing::SuffixCase::kLower);
  board.AddArea("stats", {}, testing::SuffixCase::kLower);
  board.AddMsgArea("mail", {Arrived("Bob", 2024, 6, 6)});
  board.Write("liste.lst", "net\njam\ngone\nmail\n");
  board.Write("user.bbs", testing::ToString(testing::UserFileBuilder().Add("Anna").Build()));
  board.Write("top.mec", "[cls]\n");
  board.Write("bottom.mec", "[white]\n");
  board.dir.MakeDir("sub");
  board.Write("vuno.cfg", std::string("MecFile\nAddress 2:240/5\n") + (p.threaded ? "EchoArea stats\n" : "") + keys);
}

std::string CannotOpen(const Program& p, const std::string& name) {
  return Pick(p, "W-ERROR! Couldn't open ", "W-FEHLER! K\x94nnte Datei nicht bearbeiten : ") + name;
}

// What the run left where the report was refused: the page or the document written
// over a file shows by these.
bool HoldsAReport(const std::string& bytes) {
  return bytes.find("<!DOCTYPE") != std::string::npos || bytes.find("\"format\"") != std::string::npos;
}

TEST_P(WebReportFiles, AReportNamingAFileOfTheBoardIsRefusedAndTheRunGoesOn) {
  const Program& p = GetParam();
  struct Case {
    std::string name;      // the report's name in vuno.cfg
    std::string guarded;   // the board's file it reaches
    std::function<void(Board&)> prepare = {};
    bool threaded_only = false;  // the echo area: only the posting programs read EchoArea
  };
  const std::vector<Case> cases = {
      {"vuno.cfg", "vuno.cfg"},
      {"./sub/../liste.lst", "liste.lst"},
      {"user.bbs", "user.bbs"},
      {"VUNO.LOG", "VUNO.LOG"},
      {"user.lst", "user.lst"},
      {"msg.lst", "msg.lst"},
      {"VUNO.MEC", "VUNO.MEC"},
      {"top.mec", "top.mec"},
      {"bottom.mec", "bottom.mec"},
      {"net.SQD", "net.SQD"},
      {"net.sqi", "net.sqi"},  // the other spelling, not there
      // The same where the folder holds a name that a file system might fold with
      // others: the folder's listing is not trusted then, every name is looked at.
      {"net.sqi", "net.sqi", [](Board& b) { b.Write("caf\xC3\xA9.txt", "x"); }},
      {"net.SQL", "net.SQL"},
      {"jam.jdt", "jam.jdt"},
      {"jam.JLR", "jam.JLR"},
      {"gone.SQD", "gone.SQD"},  // an area of the list that is missing
      {"stats.sqd", "stats.sqd", {}, true},
      {"stats.JHR", "stats.JHR", {}, true},
      {"page.html", "user.bbs", [](Board& b) { ASSERT_EQ(::symlink("user.bbs", b.dir.Path("page.html").c_str()), 0); }},
      {"page.html", "net.SQI", [](Board& b) { ASSERT_EQ(::link(b.dir.Path("net.SQI").c_str(), b.dir.Path("page.html").c_str()), 0); }},
      {"page.html", "net.SQL", [](Board& b) { ASSERT_EQ(::symlink("sub/../net.SQL", b.dir.Path("page.html").c_str()), 0); }},
      // A *.MSG area: its files, and the names of messages still to come.
      {"mail/2.msg", "mail/2.msg"},
      {"./mail/007.MSG", "mail/007.MSG"},
      {"mail/lastread", "mail/lastread", [](Board& b) { b.Write("mail/lastread", "\x01\x00"); }},
      {"page.html", "mail/1.msg", [](Board& b) { ASSERT_EQ(::link(b.dir.Path("mail/1.msg").c_str(), b.dir.Path("page.html").c_str()), 0); }},
      {"page.html", "mail/3.msg", [](Board& b) { ASSERT_EQ(::symlink("mail/3.msg", b.dir.Path("page.html").c_str()), 0); }},
  };
  for (const Case& c : cases) {
    if (c.threaded_only && !p.threaded) continue;
    for (const char* key : {"HtmlFile", "JsonFile"}) {
      SCOPED_TRACE(std::string(key) + " " + c.name);
      Board board;
      MakeBoard(board, p, std::string(key) + " " + c.name + "\n");
      if (c.prepare) c.prepare(board);
      const bool existed = board.Exists(c.guarded);
      const std::string before = existed ? board.Read(c.guarded) : "";
      const testing::RunResult run = board.Run(p);
      EXPECT_EQ(run.exit_code, 0) << run.err;
      EXPECT_NE(run.err.find("\n" + CannotOpen(p, c.name)), std::string::npos) << run.err;
      EXPECT_NE(board.Read("VUNO.LOG").find(CannotOpen(p, c.name) + "\n"), std::string::npos);
      // The files the run itself writes: the ranking goes into the echo area.
      const bool written =
          std::set<std::string>{"VUNO.LOG", "user.lst", "msg.lst", "VUNO.MEC", "stats.sqd"}.count(c.guarded);
      ASSERT_EQ(board.Exists(c.guarded), existed || written);
      if (!board.Exists(c.guarded)) continue;
      const std::string after = board.Read(c.guarded);
      EXPECT_FALSE(HoldsAReport(after));
      if (!written) {
        EXPECT_TRUE(after == before);
      }
    }
  }
}

// Both keys on one file: the page is written, the document refused.
TEST_P(WebReportFiles, BothKeysOnOneFileGiveThePage) {
  const Program& p = GetParam();
  Board board;
  MakeBoard(board, p, "HtmlFile stats.out\nJsonFile ./sub/../stats.out\n");
  const testing::RunResult run = board.Run(p);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.err.find("\n" + CannotOpen(p, "./sub/../stats.out")), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(CannotOpen(p, "stats.out")), std::string::npos) << run.err;
  EXPECT_EQ(board.Read("stats.out").rfind("<!DOCTYPE html>", 0), 0u);
}

// In the folder of a *.MSG area only the area's files and the names of messages are
// the area's: a page of another name beside them is written, and read by no scan.
TEST_P(WebReportFiles, APageBesideTheMessagesOfAnAreaIsWritten) {
  const Program& p = GetParam();
  Board board;
  MakeBoard(board, p, "HtmlFile mail/stats.html\n");
  const testing::RunResult run = board.Run(p);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err.find(CannotOpen(p, "mail/stats.html")), std::string::npos) << run.err;
  EXPECT_EQ(board.Read("mail/stats.html").rfind("<!DOCTYPE html>", 0), 0u);
}

// Links the sysop made into the web folder before the first run lead nowhere yet; the
// reports are made where they lead, and the links stay.
TEST_P(WebReportFiles, ReportsAreWrittenWhereTheirLinksLead) {
  const Program& p = GetParam();
  Board board;
  MakeBoard(board, p, "HtmlFile stats.html\nJsonFile sub/stats.json\n");
  board.dir.MakeDir("www");
  ASSERT_EQ(::symlink("www/index.html", board.dir.Path("stats.html").c_str()), 0);
  ASSERT_EQ(::symlink("../www/stats.json", board.dir.Path("sub/stats.json").c_str()), 0);
  for (int run_number = 0; run_number < 2; ++run_number) {
    SCOPED_TRACE(run_number);
    const testing::RunResult run = board.Run(p);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err.find("W-"), std::string::npos) << run.err;
    struct stat st {};
    for (const char* link : {"stats.html", "sub/stats.json"}) {
      ASSERT_EQ(::lstat(board.dir.Path(link).c_str(), &st), 0);
      EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
    }
    EXPECT_EQ(board.dir.Names("www"), (std::set<std::string>{"index.html", "stats.json"}));
    EXPECT_EQ(board.Read("www/index.html").rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_EQ(board.Read("www/stats.json").rfind("{", 0), 0u);
  }
}

// A web folder the run may not write, holding reports it may: they are rewritten in
// place. Root may write any folder, so under root the run is made as an ordinary user.
TEST_P(WebReportFiles, ReportsInAFolderThatTakesNoNewFileAreRewrittenInPlace) {
  const Program& p = GetParam();
  Board board;
  MakeBoard(board, p, "HtmlFile www/stats.html\nJsonFile www/stats.json\n");
  board.dir.MakeDir("www");
  const std::string old_page = std::string(20000, 'o');  // longer than the new page
  board.Write("www/stats.html", old_page);
  board.Write("www/stats.json", "{}");
  for (const char* name : {"www/stats.html", "www/stats.json", "stats.sqd", "stats.sqi"}) {
    ASSERT_EQ(::chmod(board.dir.Path(name).c_str(), 0666), 0);
  }
  ASSERT_EQ(::chmod(board.dir.Path("www").c_str(), 0555), 0);
  testing::RunRequest request;
  if (::geteuid() == 0) {
    ASSERT_EQ(::chmod(board.dir.path().c_str(), 0777), 0);
    ASSERT_EQ(::chmod(board.dir.Path("sub").c_str(), 0777), 0);
    request.run_as_user = 65534;
  }
  struct stat before {};
  ASSERT_EQ(::stat(board.dir.Path("www/stats.html").c_str(), &before), 0);
  const testing::RunResult run = board.RunWith(p, request);
  if (!run.started && request.run_as_user && run.error.rfind("execve", 0) == 0) {
    GTEST_SKIP() << "the program cannot be started as user 65534 from this folder: " << run.error;
  }
  ASSERT_TRUE(run.started) << run.error;
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err.find("W-"), std::string::npos) << run.err;
  const std::string page = board.Read("www/stats.html");
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_EQ(page.find('o' + std::string(30, 'o')), std::string::npos);  // nothing of the old page is left
  EXPECT_EQ(board.Read("www/stats.json").rfind("{\n", 0), 0u);
  struct stat after {};
  ASSERT_EQ(::stat(board.dir.Path("www/stats.html").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(board.dir.Names("www"), (std::set<std::string>{"stats.html", "stats.json"}));
  ASSERT_EQ(::chmod(board.dir.Path("www").c_str(), 0755), 0);
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, WebReportFiles, ::testing::ValuesIn(AllPrograms()), ProgramTestName());

}  // namespace
}  // namespace vuno::e2e
