/*
 * Posts messages into temporary directories and checks the names and bytes left there. Plain cases
 * run on the directory from OpenMsgDirectory; the failure cases wrap it in HookedMsgIo, which
 * counts the calls as steps from 1 and can refuse one, run code around it or end the process
 * there. Step numbers follow the order in which a post calls MsgIo, so a change of that order
 * shifts what each number means here. The process is ended in a child, and the parent then looks
 * at the directory.
 */
#include "posting/msgbase/msg/msg_append.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "posting/msgbase/msg/msg_files.h"
#include "posting/msgbase/msgbase_test_support.h"
#include "testing/msg_builder.h"
#include "testing/temp_dir.h"

namespace vuno::msgbase {
namespace {

using testing::BuildMsgFile;
using testing::MsgFields;
using testing::ReadMsgFile;

// The child's exit code when a hook ends it, apart from the 0 and 1 that it returns by itself.
constexpr int kKilled = 77;

// Every file of the directory with its bytes.
std::map<std::string, testing::Bytes> Contents(const testing::TempDir& dir) {
  std::map<std::string, testing::Bytes> out;
  for (const std::string& name : dir.Names()) out[name] = dir.ReadBytes(name);
  return out;
}

MsgFields WithMsgId(const std::string& from, const std::string& msgid) {
  MsgFields f = testing::MsgEcho(from, 2026, 12, 1);
  // The NUL is added as a string of its own, since a literal turned into a std::string ends at its
  // first NUL.
  f.text = "\x01MSGID: " + msgid + "\r\x01PID: x\rHello\r" + std::string(1, '\0');
  return f;
}

TEST(MsgAppend, TheFileHoldsTheMessageAsStoredMessagesDo) {
  testing::TempDir dir;
  test::PostParts parts = test::PosterParts();
  // The literal is split before CHRS because C is a hex digit: \x01C would be read as the one byte
  // 0x1C.
  parts.control = "\x01MSGID: 2:240/1234 0000abcd\x01PID: VUNO Ver 0.13B\x01" "CHRS: IBMPC 2";
  ASSERT_EQ(test::PostThroughMsg(OpenMsgDirectory(dir.path()), parts).write, WriteResult::kWritten);
  ASSERT_EQ(dir.Names(), std::set<std::string>{"2.msg"});
  const std::optional<MsgFields> m = ReadMsgFile(dir.ReadBytes("2.msg"));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->from, "VUNO Version 0.13B");
  EXPECT_EQ(m->to, "All");
  EXPECT_EQ(m->subject, "The Best Of...");
  EXPECT_EQ(m->ascii_date, "01 Sep 95  12:00:00");
  EXPECT_EQ(m->orig_net, 240);
  EXPECT_EQ(m->orig_node, 1234);
  EXPECT_EQ(m->dest_net, 240);
  EXPECT_EQ(m->dest_node, 1234);
  EXPECT_EQ(m->times_read + m->cost + m->reply_to + m->next_reply, 0);
  EXPECT_EQ(m->attribute, testing::kMsgLocal);
  // Little-endian words: 0x1F21 is day 1, month 9, year 1980 + 15, and 0x6000 is hour 12, the
  // moment that ascii_date spells out.
  const std::array<unsigned char, 4> stamp = {0x21, 0x1F, 0x00, 0x60};
  EXPECT_EQ(m->written, stamp);
  EXPECT_EQ(m->arrived, stamp);
  EXPECT_EQ(m->text, std::string("\x01MSGID: 2:240/1234 0000abcd\r\x01PID: VUNO Ver 0.13B\r\x01" "CHRS: IBMPC 2\r"
                                 "Hello,\r\r\r1. Someone 12\n\r\r\r\r--- VUNO Statistics\r") +
                         '\0');
  // The fields padded with NULs all through.
  const testing::Bytes bytes = dir.ReadBytes("2.msg");
  // The name is 18 characters long, so bytes 18 to 35 are the rest of its 36-byte field.
  for (size_t i = 18; i < 36; ++i) EXPECT_EQ(bytes[i], 0) << i;
  // The date text takes bytes 144 to 162; this is the NUL after it.
  EXPECT_EQ(bytes[163], 0);
}

TEST(MsgAppend, TheNumberFollowsTheHighestPresent) {
  struct Case {
    const char* what;
    std::vector<std::string> present;
    std::string written;  // empty: no room
  } cases[] = {
      {"empty directory", {}, "2.msg"},
      {"a high-water mark only", {"1.msg"}, "2.msg"},
      {"after gaps", {"1.msg", "2.msg", "5.msg", "17.msg"}, "18.msg"},
      {"beside an upper-case name", {"1.msg", "3.msg", "9.MSG"}, "10.msg"},
      {"leading zeros", {"0012.msg"}, "13.msg"},
      {"other files", {"lastread", "99.msg.tmp", "65536.msg", "3.msgx"}, "2.msg"},
      {"the last number", {"65534.msg"}, "65535.msg"},
      {"no number left", {"65535.msg"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    for (const std::string& name : c.present) dir.WriteFile(name, BuildMsgFile(testing::MsgEcho("Old", 2026, 1, 1)));
    // Names and bytes both, so that a change inside an old file shows as well as a lost one.
    const auto before = Contents(dir);
    const test::PostOutcome outcome = test::PostThroughMsg(OpenMsgDirectory(dir.path()), test::PosterParts());
    auto after = Contents(dir);
    if (c.written.empty()) {
      EXPECT_EQ(outcome.message_error, MessageOpenError::kNoRoom);
      EXPECT_EQ(after, before);
      continue;
    }
    EXPECT_EQ(outcome.write, WriteResult::kWritten);
    ASSERT_EQ(after.count(c.written), 1u);
    after.erase(c.written);
    EXPECT_EQ(after, before);
  }
}

// The real directory, with a hook before each step: one that fails it, one that ends
// the process there, or anything else a test wants to happen then.
class HookedMsgIo : public MsgIo {
 public:
  explicit HookedMsgIo(std::unique_ptr<MsgIo> inner) : inner_(std::move(inner)) {}
  std::function<void(int step)> before;
  std::function<void(int step)> after;
  std::function<bool(int step)> fail;
  // Points into the test, so that the count can be read after this object has been moved into the
  // post.
  int* steps = nullptr;
  bool half_write_then_die = false;

  std::optional<std::vector<std::string>> List() override {
    return Step<std::optional<std::vector<std::string>>>([&] { return inner_->List(); }, std::nullopt);
  }
  std::optional<std::vector<unsigned char>> Read(const std::string& name, size_t n) override {
    return inner_->Read(name, n);  // reads change nothing: no step
  }
  bool WriteFresh(std::span<const unsigned char> bytes) override {
    // _exit runs no destructors, so the half file keeps its fresh name, as after a crash in the
    // middle of the write.
    if (half_write_then_die) {
      (void)inner_->WriteFresh(bytes.first(bytes.size() / 2));
      ::_exit(kKilled);
    }
    return Step<bool>([&] { return inner_->WriteFresh(bytes); }, false);
  }
  Link LinkFresh(const std::string& name) override {
    return Step<Link>([&] { return inner_->LinkFresh(name); }, Link::kFailed);
  }
  bool Finish() override { return Step<bool>([&] { return inner_->Finish(); }, false); }

 private:
  // Runs one counted call. The count is stored before the hooks, so the test sees the step even
  // when it is made to fail; a refused step returns the failure value without touching the
  // directory, and the hook for after it is not run.
  template <typename T, typename Op>
  T Step(Op op, T failed) {
    ++count_;
    if (steps != nullptr) *steps = count_;
    if (before) before(count_);
    if (fail && fail(count_)) return failed;
    T result = op();
    if (after) after(count_);
    return result;
  }
  int count_ = 0;
  std::unique_ptr<MsgIo> inner_;
};

// Returns the concrete type, so that a test can set the hooks before it hands the object over as a
// MsgIo.
std::unique_ptr<HookedMsgIo> Hooked(const testing::TempDir& dir) {
  return std::make_unique<HookedMsgIo>(OpenMsgDirectory(dir.path()));
}

TEST(MsgAppend, ANameTakenBeforeTheLinkMovesTheMessageOnAndIsKept) {
  testing::TempDir dir;
  dir.WriteFile("1.msg", BuildMsgFile(testing::MsgEcho("Mark", 2026, 1, 1)));
  const testing::Bytes tossed = BuildMsgFile(testing::MsgEcho("Tossed", 2026, 1, 2));
  auto io = Hooked(dir);
  int links = 0;
  io->before = [&](int) {
    // A tosser takes each number just before the link asks for it, three times.
    for (const std::string& name : dir.Names()) {
      // A fresh file in the directory means that WriteFresh is done and a link comes next; before
      // that the hook finds nothing to do.
      if (name.find(".new-") != std::string::npos && links < 3) {
        dir.WriteFile(std::to_string(2 + links) + ".msg", tossed);
        ++links;
        break;
      }
    }
  };
  ASSERT_EQ(test::PostThroughMsg(std::move(io), test::PosterParts()).write, WriteResult::kWritten);
  EXPECT_EQ(links, 3);
  // 2, 3 and 4 went to the tosser one link attempt after another, so the fourth attempt, 5, got
  // the message.
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"1.msg", "2.msg", "3.msg", "4.msg", "5.msg"}));
  for (const char* name : {"2.msg", "3.msg", "4.msg"}) EXPECT_EQ(dir.ReadBytes(name), tossed) << name;
  EXPECT_EQ(ReadMsgFile(dir.ReadBytes("5.msg"))->subject, "The Best Of...");
}

TEST(MsgAppend, AFailingStepLeavesNoMessageAndNoFreshFile) {
  // An undisturbed post counts the steps; the loop then repeats it once for each step, with that
  // one failing.
  int steps = 0;
  {
    testing::TempDir dir;
    auto io = Hooked(dir);
    io->steps = &steps;
    ASSERT_EQ(test::PostThroughMsg(std::move(io), test::PosterParts()).write, WriteResult::kWritten);
  }
  ASSERT_GE(steps, 4);  // list at opening and under the lock, write, link, finish
  for (int n = 1; n <= steps; ++n) {
    SCOPED_TRACE(n);
    testing::TempDir dir;
    dir.WriteFile("1.msg", BuildMsgFile(testing::MsgEcho("Mark", 2026, 1, 1)));
    auto io = Hooked(dir);
    io->fail = [n](int step) { return step == n; };
    const test::PostOutcome outcome = test::PostThroughMsg(std::move(io), test::PosterParts());
    if (n == steps) {
      // The sync of the directory: the message is in.
      EXPECT_EQ(outcome.write, WriteResult::kNotFlushed);
      // The real Finish was not reached, so the fresh name went when the FileMsgIo was destroyed.
      EXPECT_EQ(dir.Names(), (std::set<std::string>{"1.msg", "2.msg"}));
    } else {
      EXPECT_NE(outcome.write, WriteResult::kWritten);
      EXPECT_EQ(dir.Names(), std::set<std::string>{"1.msg"});
    }
  }
}

TEST(MsgAppend, KilledAtAnyStepLeavesNoHalfMessageUnderAMessageName) {
  const test::PostParts parts = test::PosterParts();
  testing::TempDir whole_dir;
  ASSERT_EQ(test::PostThroughMsg(OpenMsgDirectory(whole_dir.path()), parts).write, WriteResult::kWritten);
  const testing::Bytes whole = whole_dir.ReadBytes("2.msg");
  struct Kill {
    int step;
    bool after;
    bool half_write;
  };
  // Step 0 matches no call, since the count starts at 1: this child ends in the half write alone.
  std::vector<Kill> kills = {{0, false, true}};
  // Five steps, each ended before and after, make 11 runs with the half write. Before step 4, the
  // link, the whole file has only its fresh name; after it, 2.msg is there too.
  for (int n = 1; n <= 5; ++n) kills.push_back({n, false, false}), kills.push_back({n, true, false});
  for (const Kill& kill : kills) {
    SCOPED_TRACE(std::to_string(kill.step) + (kill.after ? " after" : kill.half_write ? " half written" : " before"));
    testing::TempDir dir;
    const int code = test::RunInChild([&] {
      auto io = Hooked(dir);
      io->half_write_then_die = kill.half_write;
      const auto die = [&](int step) {
        if (step == kill.step) ::_exit(kKilled);
      };
      (kill.after ? io->after : io->before) = die;
      return test::PostThroughMsg(std::move(io), parts).write == WriteResult::kWritten ? 0 : 1;
    });
    // 0 means that the hook did not fire and the post went through; 1, a post that failed by
    // itself, is an error.
    ASSERT_TRUE(code == kKilled || code == 0) << code;
    for (const std::string& name : dir.Names()) {
      // Other names are let pass here: a killed post may leave its fresh file.
      if (name.ends_with(".msg")) {
        EXPECT_EQ(name, "2.msg");
        EXPECT_TRUE(test::SameBytes(dir.ReadBytes(name), whole));
      }
    }
    // The next post goes in whole beside whatever was left, and removes the fresh file
    // the killed one left.
    ASSERT_EQ(test::PostThroughMsg(OpenMsgDirectory(dir.path()), parts).write, WriteResult::kWritten);
    for (const std::string& name : dir.Names()) EXPECT_TRUE(name.ends_with(".msg")) << name;
  }
}

// Under the poster's lock, the serial of the newest message (the highest number, any
// case) whose MSGID carries the address, searched from the highest number down.
TEST(MsgAppend, TheNewestSerialOfTheSameAddress) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> msgids;  // file: MSGID value ("" for none)
    std::optional<uint32_t> serial;
  } cases[] = {
      {"none before", {}, std::nullopt},
      {"the newest", {{"2.msg", "2:240/1234 00000010"}, {"3.msg", "2:240/1234 6b2e5916"}}, 0x6b2e5916},
      {"the newest of the address, not of the area",
       {{"3.msg", "2:240/1234 6b2e5920"}, {"10.msg", "2:240/99 7fffffff"}, {"11.msg", ""},
        {"9.MSG", "2:240/1234 6b2e5930"}},
       0x6b2e5930},
      {"an address that only begins alike", {{"2.msg", "2:240/12345 7fffffff"}}, std::nullopt},
      {"the mark record has none", {{"1.msg", ""}, {"2.msg", "2:240/1234 00000002"}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    for (const auto& [name, msgid] : c.msgids) {
      MsgFields f = WithMsgId("Other", msgid);
      // An empty value stands for a message without a MSGID line, not for an empty MSGID.
      if (msgid.empty()) f.text = std::string("Hello\r") + '\0';
      dir.WriteFile(name, BuildMsgFile(f));
    }
    std::optional<Library> library = Library::Open(MakeInitBlock(2));
    ASSERT_TRUE(library);
    OpenedArea area = library->OpenMsgArea(OpenMsgDirectory(dir.path()));
    ASSERT_NE(area.area, nullptr);
    ASSERT_EQ(area.area->Lock(), LockResult::kLocked);
    OpenedMessage message = area.area->OpenMessage(kMessageModeCreate, kNewMessageNumber);
    ASSERT_NE(message.message, nullptr);
    // In the third case 11.msg has no MSGID and 10.msg another address, so 9.MSG gives the serial
    // and the older 3.msg does not count.
    EXPECT_EQ(area.area->NewestSerialOf("2:240/1234"), c.serial);
  }
}

TEST(MsgAppend, TheModeIsOpenToAllLessTheUmask) {
  testing::TempDir dir;
  // The umask belongs to the whole process, so it is put back before the first ASSERT, which could
  // leave the test early.
  const mode_t old = ::umask(027);
  const WriteResult written = test::PostThroughMsg(OpenMsgDirectory(dir.path()), test::PosterParts()).write;
  ::umask(old);
  ASSERT_EQ(written, WriteResult::kWritten);
  struct stat st {};
  ASSERT_EQ(::stat(dir.Path("2.msg").c_str(), &st), 0);
  // 0666 less 027 is 0640: the group loses write, others lose everything.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(MsgAppend, OnlyADirectoryIsAnArea) {
  testing::TempDir dir;
  dir.WriteFile("file", "x");
  EXPECT_EQ(OpenMsgDirectory(dir.Path("file")), nullptr);
  EXPECT_EQ(OpenMsgDirectory(dir.Path("missing")), nullptr);
  dir.MakeDir("area");
  // Through the layer's own choice of format, by the path.
  EXPECT_EQ(test::PostOnce(dir.Path("area"), test::PosterParts()).write, WriteResult::kWritten);
  EXPECT_TRUE(dir.Exists("area/2.msg"));
  EXPECT_EQ(test::PostOnce(dir.Path("missing"), test::PosterParts()).area_error, AreaOpenError::kNotFound);
}

}  // namespace
}  // namespace vuno::msgbase
