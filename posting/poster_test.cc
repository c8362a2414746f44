/*
 * Posts into Squish bases built in a temporary directory, then reads the files back to check what
 * the posting did to them. A builder writes the old messages, and Post runs PostRankingMessage
 * with a clock that stands still and returns the status together with the messages and problems
 * found in the base. One test calls PostRankingMessage directly, because it needs a clock that
 * moves. Where opening or locking fails, the tests look at the status and at whether the base's
 * bytes stayed as they were.
 */
#include "posting/poster.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testing/fixed_clock.h"
#include "testing/squish_builder.h"
#include "testing/squish_reader.h"
#include "testing/temp_dir.h"

namespace vuno::posting {
namespace {


// The MSGID carries 2:240/1 and not the poster's 2:240/1234, so these messages leave the new
// serial at the clock's value. The serial test overwrites the control text for that reason.
testing::SquishMessage Old(const std::string& from) {
  testing::SquishMessage m;
  m.from = from;
  m.to = "All";
  m.subject = "Old";
  m.date_arrived = testing::StoredDate(2026, 12, 1, 10, 0, 0);
  m.control = "\x01MSGID: 2:240/1 12345678";
  m.text = "Old text\r";
  return m;
}

// When the area's files cannot be loaded, base and problems both stay empty. An empty problems
// list therefore speaks for a sound base only together with a check of the message count.
struct Posted {
  PostingResult result;
  testing::SquishReadResult base;
  std::vector<std::string> problems;
};

// Reads the base back whatever the status was, so refused postings can be examined too. The
// ranking file need not exist; its path is merely passed on.
Posted Post(testing::TempDir& dir, const std::string& area, const std::string& ranking = "user.lst",
            std::optional<Charset> charset = std::nullopt) {
  PostingRequest request{dir.Path(area), {2, 240, 1234, 0}, "2:240/1234", dir.Path(ranking), charset};
  // The tests expect the last argument as the serial, 6949a1b2, unless an older message of the
  // same address pushes it higher.
  testing::FixedClock clock(2026, 12, 22, 14, 5, 9, 2, 0x6949A1B2);
  Posted posted;
  posted.result = PostRankingMessage(request, messages::kCatalogueEn, clock);
  if (auto files = testing::LoadSquishFiles(dir.Path(area))) {
    posted.base = testing::ReadSquish(files->sqd, files->sqi);
    posted.problems = testing::CheckSound(files->sqd, files->sqi);
  }
  return posted;
}

TEST(Poster, AppendsTheRankingAndLeavesEveryOldMessage) {
  for (int old_messages : {0, 1, 30}) {
    SCOPED_TRACE(old_messages);
    testing::TempDir dir;
    testing::SquishBuilder builder;
    for (int i = 0; i < old_messages; ++i) builder.Add(Old("Writer " + std::to_string(i)));
    const testing::SquishBase before = builder.Build();
    // Lower-case suffixes here, the default upper-case ones (stats.SQD) in other tests: on a
    // case-sensitive file system the posting has to find both.
    ASSERT_TRUE(before.Write(dir.Path("stats"), testing::SuffixCase::kLower));
    dir.WriteFile("user.lst", "  0003 => Anna\n  0001 => Bob\n");
    const Posted posted = Post(dir, "stats");
    EXPECT_EQ(posted.result.status, PostingResult::Status::kPosted);
    EXPECT_FALSE(posted.result.ranking_missing);
    // front() on an empty list would be undefined, but the streamed part is evaluated only when
    // the expectation fails, and then there is an entry.
    EXPECT_TRUE(posted.problems.empty()) << posted.problems.front();
    ASSERT_EQ(posted.base.messages.size(), static_cast<size_t>(old_messages + 1));
    for (int i = 0; i < old_messages; ++i) EXPECT_EQ(posted.base.messages[i].message, before.messages[i]);
    const testing::SquishMessage& m = posted.base.messages.back().message;
    EXPECT_EQ(m.attr, 0x00020100u);
    EXPECT_EQ(m.from, "VUNO Version 0.13B");
    EXPECT_EQ(m.to, "All");
    EXPECT_EQ(m.subject, "The Best Of...");
    EXPECT_EQ(m.orig, (testing::FidoAddress{2, 240, 1234, 0}));
    EXPECT_EQ(m.dest, testing::FidoAddress{});
    // The stored stamp counts seconds in steps of two, so the clock's 14:05:09 comes back as
    // 14:05:08.
    EXPECT_EQ(m.date_written, testing::StoredDate(2026, 12, 22, 14, 5, 8));
    EXPECT_EQ(m.date_arrived, m.date_written);
    EXPECT_EQ(m.umsgid, static_cast<uint32_t>(old_messages + 1));
    // The literal is split before CHRS because C is a hex digit and would be read as part of the
    // \x01 escape. P, R and M are not, so the other lines need no split.
    EXPECT_EQ(m.control, "\x01MSGID: 2:240/1234 6949a1b2\x01PID: VUNO Ver 0.13B\x01" "CHRS: IBMPC 2"
                         "\x01REALNAME: vuno project at 2:9999/9999 ");
    ASSERT_EQ(m.text.size(), 4096u);
    // The text proper ends at the first NUL of the 4096 bytes. Each ranking line keeps its own \n
    // and gets a \r after it, hence the \n\r pairs.
    EXPECT_EQ(m.text.substr(0, m.text.find('\0')),
              "Hello,\r\r\r  0003 => Anna\n\r  0001 => Bob\n\r\r\r\r--- VUNO Statistics\r"
              " * Origin: 99.9% of the statistics are not true :-) (2:240/1234)\r");
  }
}

// The CHRS line names the configured set by its FidoNet identifier.
TEST(Poster, ChrsLineFollowsTheCharset) {
  const struct {
    std::optional<Charset> charset;
    const char* chrs;
  } cases[] = {
      {std::nullopt, "CHRS: IBMPC 2"},       {Charset::kCp437, "CHRS: IBMPC 2"}, {Charset::kCp850, "CHRS: CP850 2"},
      {Charset::kCp866, "CHRS: CP866 2"}, {Charset::kLatin1, "CHRS: LATIN-1 2"}, {Charset::kUtf8, "CHRS: UTF-8 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chrs);
    testing::TempDir dir;
    ASSERT_TRUE(testing::SquishBuilder().Build().Write(dir.Path("stats")));
    // The same non-ASCII bytes go out in every case, even under UTF-8, where they are not
    // well-formed: the label follows the configuration, not the content.
    dir.WriteFile("user.lst", "  0001 => \x88\xA2\xA0\xAD\n");
    const Posted posted = Post(dir, "stats", "user.lst", c.charset);
    ASSERT_EQ(posted.base.messages.size(), 1u);
    EXPECT_EQ(posted.base.messages[0].message.control,
              std::string("\x01MSGID: 2:240/1234 6949a1b2\x01PID: VUNO Ver 0.13B\x01") + c.chrs +
                  "\x01REALNAME: vuno project at 2:9999/9999 ");
  }
}

// The serial is the posting time (0x6949a1b2), or one more than the serial of the
// newest message whose MSGID carries the poster's address, whichever is greater.
TEST(Poster, TheSerialFollowsTheNewestOfTheSameAddress) {
  // In "the newest of ours counts" the older 7fffffff is greater, yet the newest, 70000000,
  // decides and gives 70000001. The last case holds addresses that begin with 2:240/1234 or differ
  // only in the zone; a match by prefix would take up their 7fffffff.
  const struct {
    const char* name;
    std::vector<std::string> msgids;  // the area's messages, oldest first
    const char* serial;
  } cases[] = {
      {"no message", {}, "6949a1b2"},
      {"an older serial", {"2:240/1234 60000000"}, "6949a1b2"},
      {"the same second", {"2:240/1234 6949a1b2"}, "6949a1b3"},
      {"ahead of the clock", {"2:240/1234 7000000f"}, "70000010"},
      {"the newest of ours counts", {"2:240/1234 7fffffff", "2:240/1234 70000000"}, "70000001"},
      {"behind other systems' messages", {"2:240/1234 70000000", "2:240/99 7fffffff", ""}, "70000001"},
      {"other addresses only", {"2:240/12345 7fffffff", "2:240/1234.1 7fffffff", "1:240/1234 7fffffff"},
       "6949a1b2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    testing::SquishBuilder builder;
    for (const std::string& msgid : c.msgids) {
      testing::SquishMessage m = Old("Someone");
      // MSGID stands between two other control lines, so finding it must not depend on its being
      // first. An empty entry makes a message with no MSGID at all.
      m.control = msgid.empty() ? "\x01PID: other" : "\x01" "CHRS: LATIN-1 2\x01MSGID: " + msgid + "\x01PID: x";
      builder.Add(m);
    }
    ASSERT_TRUE(builder.Build().Write(dir.Path("stats"), testing::SuffixCase::kLower));
    dir.WriteFile("user.lst", "  0003 => Anna\n");
    const Posted posted = Post(dir, "stats");
    ASSERT_EQ(posted.result.status, PostingResult::Status::kPosted);
    ASSERT_EQ(posted.base.messages.size(), c.msgids.size() + 1);
    // 27 characters are the 8 of the \x01MSGID: tag with its blank, 10 of the address, a blank and
    // 8 hex digits.
    EXPECT_EQ(posted.base.messages.back().message.control.substr(0, 27),
              std::string("\x01MSGID: 2:240/1234 ") + c.serial);
  }
}

// A clock that moves on by a second at every reading, as a real one may between two.
class TickingClock : public Clock {
 public:
  LocalTime Now() override { return At(Seconds()); }
  // The first reading gives kStart itself; Now() uses up a reading as well, while At() does not.
  int64_t Seconds() override { return kStart + readings_++; }
  LocalTime At(int64_t seconds) override {
    return MovedBy(CalendarTime(2026, 12, 22, 14, 5, 9), seconds - kStart);
  }

 private:
  static constexpr int64_t kStart = 0x6949A1B2;
  int64_t readings_ = 0;
};

// The base is empty, so the serial is the clock reading itself. The start second, 9, is odd on
// purpose: it is stored as 8, but a second reading would give 10, so even one tick between serial
// and date shows despite the two-second steps.
TEST(Poster, TheSerialAndTheDateNameOneReadingOfTheClock) {
  testing::TempDir dir;
  ASSERT_TRUE(testing::SquishBuilder().Build().Write(dir.Path("stats"), testing::SuffixCase::kLower));
  dir.WriteFile("user.lst", "  0003 => Anna\n");
  PostingRequest request{dir.Path("stats"), {2, 240, 1234, 0}, "2:240/1234", dir.Path("user.lst"), std::nullopt};
  TickingClock clock;
  ASSERT_EQ(PostRankingMessage(request, messages::kCatalogueEn, clock).status, PostingResult::Status::kPosted);
  auto files = testing::LoadSquishFiles(dir.Path("stats"));
  ASSERT_TRUE(files);
  const testing::SquishMessage m = testing::ReadSquish(files->sqd, files->sqi).messages.back().message;
  // 11 is the length of the address and the blank after it, which leaves the position at the first
  // of the eight hex digits.
  const size_t serial_at = m.control.find("2:240/1234 ") + 11;
  const int64_t serial = std::stoll(m.control.substr(serial_at, 8), nullptr, 16);
  EXPECT_EQ(m.date_written, testing::StoredDate(2026, 12, 22, 14, 5, 9 + static_cast<int>(serial - 0x6949A1B2)))
      << m.control;
}

// A missing ranking is no failure: the status stays kPosted and only the flag tells the caller.
// The rfind from position 0 tests that the text begins with the given words.
TEST(Poster, MissingRankingPostsTheNotFoundText) {
  testing::TempDir dir;
  ASSERT_TRUE(testing::SquishBuilder().Build().Write(dir.Path("stats")));
  const Posted posted = Post(dir, "stats", "no-such-user.lst");
  EXPECT_EQ(posted.result.status, PostingResult::Status::kPosted);
  EXPECT_TRUE(posted.result.ranking_missing);
  ASSERT_EQ(posted.base.messages.size(), 1u);
  EXPECT_EQ(posted.base.messages[0].message.text.rfind("\rHello,\rUSER.LST not found  :-((", 0), 0u);
}

TEST(Poster, AreaThatDoesNotExistOrIsNotSoundIsNotOpened) {
  testing::TempDir dir;
  EXPECT_EQ(Post(dir, "missing").result.status, PostingResult::Status::kAreaOpenFailed);
  testing::SquishBase base = testing::SquishBuilder().Add(Old("A")).Build();
  base.sqd[0] = 0x12;  // header length no longer 256
  ASSERT_TRUE(base.Write(dir.Path("bad")));
  const testing::Bytes before = dir.ReadBytes("bad.SQD");
  EXPECT_EQ(Post(dir, "bad").result.status, PostingResult::Status::kAreaOpenFailed);
  EXPECT_EQ(dir.ReadBytes("bad.SQD"), before);
}

// The lock is taken in a child process because POSIX record locks belong to a process and never
// conflict within one. The area still opens; it is the new message that is refused.
TEST(Poster, LockHeldByAnotherWriterMeansNoNewMessage) {
  testing::TempDir dir;
  ASSERT_TRUE(testing::SquishBuilder().Add(Old("A")).Build().Write(dir.Path("stats")));
  dir.WriteFile("user.lst", "  0001 => A\n");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    const int fd = open(dir.Path("stats.SQD").c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    const char ok = fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
    (void)!write(ready[1], &ok, 1);
    pause();
    _exit(0);
  }
  char ok = 0;
  // Blocks until the child has reported, so the posting cannot start before the lock is in place.
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  const testing::Bytes before = dir.ReadBytes("stats.SQD");
  const Posted posted = Post(dir, "stats");
  // Only now may the child go: its death releases the lock, which had to last through the whole
  // posting.
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(posted.result.status, PostingResult::Status::kMessageOpenFailed);
  EXPECT_EQ(dir.ReadBytes("stats.SQD"), before);
}

}  // namespace
}  // namespace vuno::posting
