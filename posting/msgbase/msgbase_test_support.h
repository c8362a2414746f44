// Shared pieces of the message-base layer's tests: the message parts a poster hands
// over, the whole posting sequence, the files an append must leave (also when it was cut
// short), built from the test-support layout rather than from the layer's own
// constants, and child processes.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "posting/msgbase/message_base.h"
#include "testing/bytes.h"
#include "testing/squish_builder.h"

namespace vuno::msgbase::test {

// What the poster hands to the write: a zeroed 238-byte header with from, to, subject,
// attributes, origin and dates; a zero-padded 4096-byte text; control lines without NUL.
struct PostParts {
  std::array<unsigned char, kMessageHeaderSize> header{};
  std::array<unsigned char, 4096> text{};
  std::string control;
};
PostParts PosterParts(const std::string& subject = "The Best Of...", uint32_t attr = 0x100,
                      const std::string& to = "All");

// The eight operations in the poster's order. Returns the write's result, or
// WriteResult::kRefused when an earlier step gave no handle (the other fields say which).
struct PostOutcome {
  WriteResult write = WriteResult::kRefused;
  AreaOpenError area_error = AreaOpenError::kNone;
  MessageOpenError message_error = MessageOpenError::kNone;
  LockResult lock = LockResult::kFailed;
};
PostOutcome PostOnce(const std::string& base_path, const PostParts& parts);
// The same over files given as a BaseIo (a seam around the real files).
PostOutcome PostThrough(std::unique_ptr<BaseIo> io, const PostParts& parts);

// The same over the files of a JAM base given as a JamIo.
PostOutcome PostThroughJam(std::unique_ptr<JamIo> io, const PostParts& parts);
// The same over a *.MSG directory given as a MsgIo.
PostOutcome PostThroughMsg(std::unique_ptr<MsgIo> io, const PostParts& parts);

// Writes the message through an open message handle with the poster's lengths.
[[nodiscard]] WriteResult WriteParts(Message& message, const PostParts& parts);

// The files a correct append of `parts` to the base `sqd`/`sqi` leaves behind.
struct ExpectedFiles {
  testing::Bytes sqd;
  testing::Bytes sqi;
};
ExpectedFiles ExpectedAfterAppend(const testing::Bytes& sqd, const testing::Bytes& sqi,
                                  const PostParts& parts);
// The files an append of `parts` leaves when its writer dies after linking the new frame
// to the old last one and before writing the header: ExpectedAfterAppend with the old
// base header. The base must hold a message.
ExpectedFiles LinkedWithoutHeader(const testing::Bytes& sqd, const testing::Bytes& sqi,
                                  const PostParts& parts);

// Equal bytes, or a failure naming the sizes and the first differing offset.
::testing::AssertionResult SameBytes(const testing::Bytes& actual,
                                     const testing::Bytes& expected);

// Runs `body` in a forked child that ends with its result as exit code; returns the
// code, or 128 + the signal that ended it, or -1 when no child started. The child must
// not rely on other threads of the test.
int RunInChild(const std::function<int()>& body);
// Waits for a child and returns its exit code, or 128 + the signal that ended it, or -1.
int WaitExit(pid_t pid);
// Starts one child process per prefix, each posting `per_process` messages with the
// subjects PREFIX + "0", PREFIX + "1", ... into `base_path` one after the other, and
// ending with the number of posts that failed. Returns their pids, -1 where no child
// started; wait for them with WaitExit.
std::vector<pid_t> StartPosters(const std::string& base_path, const std::vector<std::string>& prefixes,
                                int per_process);

// Only calls that are safe after fork: the process-wide fcntl lock on the byte at
// `start` of the open file `fd`, and a sleep.
bool LockByte(int fd, off_t start);
void SleepFor(std::chrono::milliseconds duration);

// Another process holding the process-wide fcntl lock on byte 0 of a file (a Squish data
// file, a JAM header file), the lock other tools on Unix-like systems take. It holds it
// for `hold`, or until Finish when `hold` is 0. During the hold it may put bytes into
// the file, and others just before letting go.
struct HolderPatch {
  off_t offset = 0;
  testing::Bytes during;
  off_t after_offset = 0;
  testing::Bytes after;
};

class LockHolder {
 public:
  LockHolder(const std::string& path, std::chrono::milliseconds hold, const HolderPatch& patch = {});
  ~LockHolder();
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool holding() const { return holding_; }
  // Lets go (when holding until told) and returns the child's exit code.
  int Finish();

 private:
  pid_t pid_ = -1;
  int release_[2] = {-1, -1};
  bool holding_ = false;
};

// A base of `count` messages to assorted addressees, with some control information.
testing::SquishBuilder SampleBuilder(size_t count);

}  // namespace vuno::msgbase::test
