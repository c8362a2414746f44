// Test-only helpers of the message-base layer's tests.
#include "posting/msgbase/msgbase_test_support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "testing/squish_layout.h"

namespace vuno::msgbase::test {

namespace sq = testing::squish;
using testing::Bytes;

// Works in place on the zero-initialised header and text, so whatever is not copied stays NUL and
// ends or pads each field. The put helper checks no length: a subject or addressee must fit its
// field, or it runs on into the next one.
PostParts PosterParts(const std::string& subject, uint32_t attr, const std::string& to) {
  PostParts p;
  unsigned char* h = p.header.data();
  auto put = [h](size_t offset, const std::string& s) {
    std::copy(s.begin(), s.end(), h + offset);
  };
  // The attribute goes in low byte first, whatever the byte order of the host: the default 0x100
  // gives 00 01 00 00.
  h[0] = static_cast<unsigned char>(attr);
  h[1] = static_cast<unsigned char>(attr >> 8);
  h[2] = static_cast<unsigned char>(attr >> 16);
  h[3] = static_cast<unsigned char>(attr >> 24);
  put(sq::kMsgFrom, "VUNO Version 0.13B");
  put(sq::kMsgTo, to);
  put(sq::kMsgSubject, subject);
  // The length 8 is given because the bytes hold NULs, at which a plain C string would end. Read
  // as little-endian words they are 2, 240, 1234 and 0.
  put(sq::kMsgOrig, std::string("\x02\x00\xF0\x00\xD2\x04\x00\x00", 8));  // 2:240/1234.0
  put(sq::kMsgDateWritten, std::string("\x21\x1F\x00\x60", 4));
  put(sq::kMsgDateArrived, std::string("\x21\x1F\x00\x60", 4));
  const std::string text = "Hello,\r\r\r1. Someone 12\n\r\r\r\r--- VUNO Statistics\r";
  std::copy(text.begin(), text.end(), p.text.begin());
  // The literal is split before CHRS because C is a hex digit, and an unbroken \x01C would be read
  // as one escape.
  p.control = "\x01MSGID: 2:240/1234\x01PID: VUNO Ver 0.13B\x01" "CHRS: IBMPC 2";
  return p;
}

WriteResult WriteParts(Message& message, const PostParts& parts) {
  const auto* control = reinterpret_cast<const unsigned char*>(parts.control.data());
  // The whole 4096-byte buffer goes over, padding included, which is why ExpectedAfterAppend
  // counts 4096 text bytes however short the text is.
  return message.Write(0, parts.header, parts.text, 4096, 4096,
                       static_cast<uint32_t>(parts.control.size()),
                       std::span<const unsigned char>(control, parts.control.size()));
}

namespace {

// Runs the sequence shared by the Post functions; they differ only in how `open` gets the area. A
// failed step leaves the later fields at their defaults, so `write` stays kRefused. The lock
// result is only recorded and does not stop the write.
PostOutcome PostInto(const std::function<OpenedArea(const Library&)>& open,
                     const PostParts& parts) {
  PostOutcome outcome;
  std::optional<Library> library = Library::Open(MakeInitBlock(2));
  if (!library) return outcome;
  OpenedArea area = open(*library);
  outcome.area_error = area.error;
  if (area.area != nullptr) {
    outcome.lock = area.area->Lock();
    OpenedMessage message = area.area->OpenMessage(kMessageModeCreate, kNewMessageNumber);
    outcome.message_error = message.error;
    if (message.message != nullptr) {
      outcome.write = WriteParts(*message.message, parts);
      message.message->Close();
    }
    area.area->Close();
  }
  library->Close();
  return outcome;
}

}  // namespace

PostOutcome PostOnce(const std::string& base_path, const PostParts& parts) {
  return PostInto(
      [&base_path](const Library& library) {
        return library.OpenArea(base_path, kAreaModeOpenExisting, kAreaTypeSquish);
      },
      parts);
}

PostOutcome PostThrough(std::unique_ptr<BaseIo> io, const PostParts& parts) {
  // Moving out of the captured pointer works because PostInto calls `open` at most once.
  return PostInto([&io](const Library& library) { return library.OpenArea(std::move(io)); },
                  parts);
}

PostOutcome PostThroughJam(std::unique_ptr<JamIo> io, const PostParts& parts) {
  return PostInto([&io](const Library& library) { return library.OpenJamArea(std::move(io)); }, parts);
}

PostOutcome PostThroughMsg(std::unique_ptr<MsgIo> io, const PostParts& parts) {
  return PostInto([&io](const Library& library) { return library.OpenMsgArea(std::move(io)); }, parts);
}

// Takes the counters from the old base first, then builds the new frame and patches copies of both
// files, so the expectation does not depend on the code under test.
ExpectedFiles ExpectedAfterAppend(const Bytes& sqd, const Bytes& sqi, const PostParts& parts) {
  ExpectedFiles out{sqd, sqi};
  const uint32_t n = testing::ReadLe32(sqd, sq::kBaseNumMsg);
  const uint32_t uid = testing::ReadLe32(sqd, sq::kBaseUid);
  const uint32_t last = testing::ReadLe32(sqd, sq::kBaseLastFrame);
  const uint32_t f = testing::ReadLe32(sqd, sq::kBaseEndFrame);
  const auto clen = static_cast<uint32_t>(parts.control.size());
  // With the control lines of PosterParts, 52 bytes, this is 238 + 52 + 4096 = 4386.
  const uint32_t m = 238 + clen + 4096;

  Bytes frame(sq::kFrameHeaderSize);
  testing::PatchLe32(frame, sq::kFrameId, sq::kFrameIdValue);
  testing::PatchLe32(frame, sq::kFramePrev, n == 0 ? 0 : last);
  testing::PatchLe32(frame, sq::kFrameLength, m);
  testing::PatchLe32(frame, sq::kFrameMsgLength, m);
  testing::PatchLe32(frame, sq::kFrameClen, clen);
  Bytes header(parts.header.begin(), parts.header.end());
  // The stored header differs from the one handed over in two fields, the UID bit in the attribute
  // and the umsgid; parts.header itself is left alone.
  testing::PatchLe32(header, sq::kMsgAttr,
                     testing::ReadLe32(header, sq::kMsgAttr) | sq::kAttrMsgUid);
  testing::PatchLe32(header, sq::kMsgUmsgid, uid);
  frame.insert(frame.end(), header.begin(), header.end());
  frame.insert(frame.end(), parts.control.begin(), parts.control.end());
  frame.insert(frame.end(), parts.text.begin(), parts.text.end());

  // Cutting at the old end_frame drops any tail beyond it, so the new frame starts exactly at f.
  out.sqd.resize(f);
  out.sqd.insert(out.sqd.end(), frame.begin(), frame.end());
  testing::PatchLe32(out.sqd, sq::kBaseNumMsg, n + 1);
  testing::PatchLe32(out.sqd, sq::kBaseHighMsg, n + 1);
  testing::PatchLe32(out.sqd, sq::kBaseUid, uid + 1);
  testing::PatchLe32(out.sqd, sq::kBaseLastFrame, f);
  testing::PatchLe32(out.sqd, sq::kBaseEndFrame, f + sq::kFrameHeaderSize + m);
  // The first message becomes the start of the chain; a later one is linked from the old last
  // frame instead.
  if (n == 0) {
    testing::PatchLe32(out.sqd, sq::kBaseBeginFrame, f);
  } else {
    testing::PatchLe32(out.sqd, last + sq::kFrameNext, f);
  }

  uint32_t hash = sq::SquishHashOfToField(parts.header.data());
  if ((testing::ReadLe32(header, sq::kMsgAttr) & sq::kAttrRead) != 0) hash |= sq::kIndexHashReadBit;
  // Records are 12 bytes and count from zero, so with three messages in the base the new one goes
  // to byte 36.
  testing::PatchLe32(out.sqi, n * 12 + sq::kIndexOfs, f);
  testing::PatchLe32(out.sqi, n * 12 + sq::kIndexUmsgid, uid);
  testing::PatchLe32(out.sqi, n * 12 + sq::kIndexHash, hash);
  return out;
}

ExpectedFiles LinkedWithoutHeader(const Bytes& sqd, const Bytes& sqi, const PostParts& parts) {
  ExpectedFiles out = ExpectedAfterAppend(sqd, sqi, parts);
  // Putting back only the base header keeps the frame, the index record and the link, while the
  // counters and end_frame still describe the old base.
  std::copy(sqd.begin(), sqd.begin() + sq::kBaseHeaderSize, out.sqd.begin());
  return out;
}

int WaitExit(pid_t pid) {
  int status = 0;
  // A signal can interrupt the wait without the child having ended, so EINTR waits again.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A child ended by signal 9 gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<pid_t> StartPosters(const std::string& base_path, const std::vector<std::string>& prefixes,
                                int per_process) {
  std::vector<pid_t> children;
  for (const std::string& prefix : prefixes) {
    const pid_t pid = ::fork();
    // The child leaves through _exit, so it neither runs the test program's exit handlers nor
    // flushes output buffers copied from the parent. An exit code carries eight bits, so the
    // failure count is exact up to 255.
    if (pid == 0) {
      int failures = 0;
      for (int i = 0; i < per_process; ++i) {
        if (PostOnce(base_path, PosterParts(prefix + std::to_string(i))).write != WriteResult::kWritten) ++failures;
      }
      ::_exit(failures);
    }
    children.push_back(pid > 0 ? pid : -1);
  }
  return children;
}

int RunInChild(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  // The body works on a copy of the parent's memory: variables it sets and test failures it
  // records do not reach the parent, only the low eight bits of its result do.
  if (pid == 0) ::_exit(body());
  return pid > 0 ? WaitExit(pid) : -1;
}

::testing::AssertionResult SameBytes(const Bytes& actual, const Bytes& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  // The comparison stops at the shorter end, so 10 bytes that match the start of 12 report offset
  // 10.
  const auto diff = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
  return ::testing::AssertionFailure()
         << actual.size() << " bytes, expected " << expected.size() << "; first difference at "
         << (diff.first - actual.begin());
}

// The names repeat every five messages. They cover case variants, a byte above 0x7F and a name of
// 36 characters, which leaves no room for a NUL in a 36-byte field.
testing::SquishBuilder SampleBuilder(size_t count) {
  static const char* const kNames[] = {"All", "Sysop", "M\x9Aller", "ALL",
                                       "A Name That Fills All Thirty-Six Byt"};
  testing::SquishBuilder builder;
  for (size_t i = 0; i < count; ++i) {
    testing::SquishMessage m;
    m.from = "Writer " + std::to_string(i);
    m.to = kNames[i % 5];
    m.subject = "Subject " + std::to_string(i);
    m.attr = (i % 3 == 0) ? 0x0104 : 0;
    m.date_written = testing::StoredDate(2012, 4, 19, 19, 51, 2);
    m.date_text = "19 Apr 12  19:51:02";
    // Even messages get an MSGID and every third one the attribute, so messages 0 to 3 already
    // show all four combinations.
    if (i % 2 == 0) m.control = "\x01MSGID: 2:5020/1 " + std::to_string(1000 + i);
    m.text = "Line of message " + std::to_string(i) + "\r--- \r * Origin: far (2:5020/1)\r";
    builder.Add(std::move(m));
  }
  return builder;
}

// F_SETLK does not wait: a lock held by another process gives false at once. Such locks belong to
// the process and are not inherited over fork, so a holder must lock in the child.
bool LockByte(int fd, off_t start) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = 1;
  return ::fcntl(fd, F_SETLK, &lock) == 0;
}

void SleepFor(std::chrono::milliseconds duration) {
  struct timespec t {};
  t.tv_sec = duration.count() / 1000;
  t.tv_nsec = (duration.count() % 1000) * 1000000;
  // nanosleep writes the remaining time back into t, so an interrupted sleep goes on with the
  // rest.
  while (::nanosleep(&t, &t) != 0) {
  }
}

// Two pipes keep the processes in step: `ready` tells the parent that the lock is held, `release_`
// tells the child to let go. Each side closes the ends it does not use, since end of file is seen
// only once no write end is left open.
LockHolder::LockHolder(const std::string& path, std::chrono::milliseconds hold, const HolderPatch& patch) {
  int ready[2];
  if (::pipe(ready) != 0 || ::pipe(release_) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(ready[0]);
    ::close(release_[1]);
    const int fd = ::open(path.c_str(), O_RDWR);
    // Each failing step has its own exit code, which Finish passes on.
    if (fd < 0 || !LockByte(fd, 0)) ::_exit(2);
    // Written before the ready byte, so the patch is in the file by the time the constructor
    // returns with holding() true.
    if (!patch.during.empty() && ::pwrite(fd, patch.during.data(), patch.during.size(), patch.offset) < 0) {
      ::_exit(3);
    }
    if (::write(ready[1], "L", 1) != 1) ::_exit(4);
    if (hold.count() > 0) {
      SleepFor(hold);
    } else {
      // Nothing is ever sent here; the read returns 0 once Finish closes the write end.
      char c;
      while (::read(release_[0], &c, 1) > 0) {
      }
    }
    // Still under the lock, so whoever takes it next finds these bytes in place.
    if (!patch.after.empty() &&
        ::pwrite(fd, patch.after.data(), patch.after.size(), patch.after_offset) < 0) {
      ::_exit(5);
    }
    ::_exit(0);  // ending the process releases the lock
  }
  ::close(ready[1]);
  ::close(release_[0]);
  char c = 0;
  // Blocks until the child reports or ends; a child that failed early gives end of file, and
  // holding_ stays false.
  holding_ = pid_ > 0 && ::read(ready[0], &c, 1) == 1 && c == 'L';
  ::close(ready[0]);
}

LockHolder::~LockHolder() { EXPECT_EQ(Finish(), 0); }

// Closing the pipe is the whole signal. A child on a timed hold does not look at it, so the wait
// then lasts until its time has run out.
int LockHolder::Finish() {
  if (release_[1] >= 0) ::close(release_[1]);
  release_[1] = -1;
  if (pid_ <= 0) return -1;
  const int code = WaitExit(pid_);
  pid_ = -1;
  return code == 0 ? 0 : code;
}

}  // namespace vuno::msgbase::test
