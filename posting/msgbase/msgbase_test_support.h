// Shared pieces of the message-base layer's tests: the message parts a poster hands
// over, the whole posting sequence, the files an append must leave (also when it was cut
// short), built from the test-support layout rather than from the layer's own
// constants, and child processes.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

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

// A base of `count` messages to assorted addressees, with some control information.
testing::SquishBuilder SampleBuilder(size_t count);

}  // namespace vuno::msgbase::test
