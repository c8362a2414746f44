// The threaded programs post the ranking into a JAM echo area: the message the same
// board posts into a Squish area, as JAM keeps it, in a base that stays sound; a base
// locked by another writer for the whole wait is left untouched with exit 193.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "testing/jam_reader.h"
#include "testing/squish_reader.h"
#include "tests/e2e/e2e_board.h"

namespace vuno::e2e {
namespace {

namespace id = testing::jam_id;

// Each test takes one program as its parameter and builds boards of its own, so no state passes
// from one program or test to the next.
class JamPosting : public ::testing::TestWithParam<Program> {};

// LastYea counts from 1900, so 126 is 2026; the address must come back in the posted message as
// its origin and at the head of its message id.
const char* kConfig = "EchoArea stats\nAddress 2:240/1234.5\nLastYea 126\nLastMon 12\n";

// Both variants rank the same Squish area net, and only the format of stats differs, so two runs
// can be compared. The return type has to stay void for ASSERT_TRUE.
void MakeBoard(Board& board, bool jam) {
  board.AddArea("net", {Arrived("Anna", 2026, 12, 20), Arrived("Bob", 2026, 12, 21), Arrived("Anna", 2026, 12, 21)});
  if (jam) {
    testing::JamBuilder stats;
    // Numbering starts at 17: the deleted message takes 17, Sysop's 18, and the next post must get
    // 19.
    stats.SetBaseMessageNumber(17).SetHighWater(199);
    stats.AddDeleted(AsJamMessage(Arrived("Old", 2026, 11, 1)));
    stats.Add(AsJamMessage(Arrived("Sysop", 2026, 12, 1)));
    ASSERT_TRUE(stats.Build().Write(board.dir.Path("stats"), testing::SuffixCase::kLower));
  } else {
    board.AddArea("stats", {Arrived("Sysop", 2026, 12, 1)}, testing::SuffixCase::kLower);
  }
  board.Write("liste.lst", "net\n");
  board.Write("vuno.cfg", kConfig);
}

// Text without a NUL comes back whole, because find then gives npos.
std::string CutAtNul(const std::string& text) { return text.substr(0, text.find('\0')); }

TEST_P(JamPosting, TheSameMessageAsIntoSquish) {
  const Program& p = GetParam();
  Board squish_board;
  MakeBoard(squish_board, false);
  Board board;
  MakeBoard(board, true);
  const testing::RunResult squish_run = squish_board.Run(p);
  const testing::RunResult run = board.Run(p);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  ASSERT_EQ(squish_run.exit_code, 0) << squish_run.err;
  // Nothing needs renaming here, as the area being read is Squish on both boards.
  EXPECT_EQ(run.out, squish_run.out);

  const testing::JamBase base = testing::ReadJamFiles(board.dir.Path("stats"), testing::SuffixCase::kLower);
  // Comparing with an empty list makes a failure print the problems found.
  EXPECT_EQ(testing::JamProblems(base.jhr, base.jdt, base.jdx), std::vector<std::string>{});
  const testing::JamRead read = testing::ReadJam(base.jhr, base.jdt, base.jdx);
  // The high-water mark set by MakeBoard has to survive the post.
  EXPECT_EQ(read.fixed.reserved[0], 199);
  const std::vector<testing::JamMessage> indexed = read.Indexed();
  // Sysop's message and the new one; the deleted message is not among them.
  ASSERT_EQ(indexed.size(), 2u);
  const testing::JamMessage& m = indexed[1];
  EXPECT_EQ(m.message_number, 19u);

  const auto files = testing::LoadSquishFiles(squish_board.dir.Path("stats"));
  ASSERT_TRUE(files);
  const testing::SquishReadResult squish = testing::ReadSquish(files->sqd, files->sqi);
  ASSERT_EQ(squish.messages.size(), 2u);
  const testing::SquishMessage& s = squish.messages[1].message;
  EXPECT_EQ(m.text, CutAtNul(s.text));
  EXPECT_EQ(m.Subfield(id::kSenderName), s.from);
  EXPECT_EQ(m.Subfield(id::kReceiverName), s.to);
  EXPECT_EQ(m.Subfield(id::kSubject), s.subject);
  EXPECT_EQ(m.Subfield(id::kOAddress), "2:240/1234.5");
  ASSERT_TRUE(m.Subfield(id::kMsgId));
  // Searching back from position 0 can only match at the start, which makes this a prefix test;
  // what follows the space is left open.
  EXPECT_EQ(m.Subfield(id::kMsgId)->rfind("2:240/1234.5 ", 0), 0u);
  EXPECT_EQ(m.msgid_crc, testing::JamCrc(*m.Subfield(id::kMsgId), true));
  EXPECT_TRUE(m.Subfield(id::kPid));
  EXPECT_EQ(m.attribute, testing::kJamLocal | testing::kJamTypeEcho);
  EXPECT_EQ(m.date_processed, m.date_written);
  EXPECT_GT(m.date_written, testing::JamDate(2026, 1, 1, 0, 0, 0));
  // Every control line the Squish message carries is in the JAM message.
  size_t kludges = 0;
  for (const testing::JamSubfield& f : m.subfields) kludges += f.lo_id == id::kKludge ? 1 : 0;
  // The message id and the program id have subfields of their own, hence the 2: four \x01 marks in
  // Squish ask for two kludge subfields here.
  EXPECT_EQ(kludges + 2, static_cast<size_t>(std::count(s.control.begin(), s.control.end(), '\x01')));
}

TEST_P(JamPosting, LockHeldForTheWholeWaitEndsWith193AndLeavesTheBase) {
  const Program& p = GetParam();
  Board board;
  MakeBoard(board, true);
  const testing::JamBase before = testing::ReadJamFiles(board.dir.Path("stats"), testing::SuffixCase::kLower);
  // ready tells the test that the lock is held; release keeps the holder alive until the test
  // closes its end.
  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const std::string header = board.dir.Path("stats.jhr");
  // fcntl locks belong to a process and go when it closes any descriptor of the file, so a
  // separate process holds this one.
  const pid_t holder = ::fork();
  if (holder == 0) {
    ::close(ready[0]);
    ::close(release[1]);
    const int fd = ::open(header.c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_len = 1;
    // F_SETLK fails at once instead of waiting. On any failure the holder exits without sending
    // its byte.
    if (fd < 0 || ::fcntl(fd, F_SETLK, &lock) != 0 || ::write(ready[1], "L", 1) != 1) ::_exit(2);
    char c;
    // Blocks until the test closes release, which reads as end of file; the holder had to close
    // its own copy of the write end for that.
    while (::read(release[0], &c, 1) > 0) {
    }
    ::_exit(0);
  }
  ASSERT_GT(holder, 0);
  ::close(ready[1]);
  ::close(release[0]);
  char c = 0;
  // A holder that failed gives 0 here instead of 1, since no write end of ready is left open.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  const testing::RunResult run = board.Run(p);
  ::close(release[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(run.exit_code, 193);
  const testing::JamBase after = testing::ReadJamFiles(board.dir.Path("stats"), testing::SuffixCase::kLower);
  EXPECT_EQ(after.jhr, before.jhr);
  EXPECT_EQ(after.jdt, before.jdt);
  EXPECT_EQ(after.jdx, before.jdx);
}

// A full disk (RLIMIT_FSIZE, SIGXFSZ left to the program) when the text, the header or the
// index would grow past it: exit 193 and every file of the base as it was.
TEST_P(JamPosting, FullDiskEndsWith193AndLeavesTheBase) {
  const Program& p = GetParam();
  constexpr size_t kLimit = 64 * 1024;
  for (const char* file : {"text", "header", "index"}) {
    SCOPED_TRACE(file);
    Board board;
    MakeBoard(board, true);
    // This base replaces the stats area that MakeBoard wrote, with one file brought close to the
    // limit.
    testing::JamBuilder stats;
    testing::JamMessage m = AsJamMessage(Arrived("Sysop", 2026, 12, 1));
    // 64336 bytes of subfield plus the fixed headers leave less than 100 bytes, too few for
    // another message header with its subfields.
    if (std::string(file) == "header") m.subfields.push_back({id::kSeenBy, 0, std::string(kLimit - 1200, '1')});
    // Leaves 8 bytes for the new text.
    if (std::string(file) == "text") m.text = std::string(kLimit - 8, 'x');
    stats.Add(m);
    if (std::string(file) == "index") {
      // An index record takes 8 bytes: one message and 8191 gaps fill exactly 65536, so the next
      // record cannot fit.
      for (size_t i = 1; i < kLimit / 8; ++i) stats.AddGap();
    }
    const testing::JamBase before = stats.Build();
    ASSERT_TRUE(before.Write(board.dir.Path("stats"), testing::SuffixCase::kLower));
    testing::RunRequest request;
    request.file_size_limit = kLimit;
    const testing::RunResult run = board.RunWith(p, request);
    ASSERT_TRUE(run.started) << run.error;
    EXPECT_EQ(run.exit_code, 193);
    // The size check comes first because substr would throw on output shorter than the 8
    // characters compared.
    EXPECT_TRUE(run.out.size() >= 8 && run.out.substr(run.out.size() - 8) == "\n ERROR ") << run.out;
    const testing::JamBase after = testing::ReadJamFiles(board.dir.Path("stats"), testing::SuffixCase::kLower);
    EXPECT_EQ(after.jhr, before.jhr);
    EXPECT_EQ(after.jdt, before.jdt);
    EXPECT_EQ(after.jdx, before.jdx);
  }
}

INSTANTIATE_TEST_SUITE_P(ThreadedPrograms, JamPosting,
                         ::testing::Values(ProgramNamed("vuno"), ProgramNamed("vuno-de")), ProgramTestName());

}  // namespace
}  // namespace vuno::e2e
