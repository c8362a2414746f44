// Fuzzes the message-base layer on real files: the input is a .SQD/.SQI pair (a 4-byte
// little-endian length of the .SQD, then its bytes, then the .SQI), written to a fresh
// base; then one message is appended as the poster does, and when that worked, another.
// A base the independent checker finds sound must take the message and stay sound with
// it as its last message; a base that does not take it must be left as it was, but for
// the completion of a half-done append.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/le_bytes.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/post_fuzz_support.h"
#include "posting/msgbase/message_base.h"
#include "testing/bytes.h"
#include "testing/squish_layout.h"
#include "testing/squish_reader.h"
#include "testing/temp_dir.h"

namespace {

namespace msgbase = vuno::msgbase;
namespace sq = vuno::testing::squish;
using vuno::testing::Bytes;

constexpr std::string_view kFrom = vuno::fuzz::kPostFrom;
constexpr std::string_view kText = vuno::fuzz::kPostText;
constexpr std::string_view kControl = "\x01MSGID: 2:240/1234 5f5e1000\x01PID: vuno";

const vuno::testing::TempDir& Dir() { return vuno::fuzz::PostDir(); }

bool Post(const std::string& base_path, bool must_take_it) {
  return vuno::fuzz::Post(base_path, must_take_it, kControl);
}

struct Files {
  Bytes sqd;
  Bytes sqi;
};

// Writes the pair as the base, appends one message and checks the outcome. A base the
// checker finds sound must end with one message more; `messages_after` asks for that
// count of a base that is not sound but must be completed. Returns the files after the
// append when the base had to take the message and did.
std::optional<Files> AppendOnce(const Files& before, std::optional<size_t> messages_after) {
  const std::string base_path = Dir().Path("area");
  Dir().WriteFile("area.SQD", before.sqd);
  Dir().WriteFile("area.SQI", before.sqi);

  const bool sound_before = vuno::testing::CheckSound(before.sqd, before.sqi).empty();
  if (sound_before) {
    messages_after = vuno::testing::ReadSquish(before.sqd, before.sqi).messages.size() + 1;
  }
  const bool written = Post(base_path, messages_after.has_value());

  Files after{Dir().ReadBytes("area.SQD"), Dir().ReadBytes("area.SQI")};
  if (!written) {
    VUNO_FUZZ_CHECK(after.sqi == before.sqi);
    if (after.sqd != before.sqd) {
      // Only the completion of an append a dead writer left half done changes a base
      // without adding a message: a header that counts one more, and a tail cut off.
      VUNO_FUZZ_CHECK(!sound_before);
      VUNO_FUZZ_CHECK(after.sqd.size() >= sq::kBaseHeaderSize &&
                      after.sqd.size() <= before.sqd.size());
      VUNO_FUZZ_CHECK(std::equal(after.sqd.begin() + sq::kBaseHeaderSize, after.sqd.end(),
                                 before.sqd.begin() + sq::kBaseHeaderSize));
      VUNO_FUZZ_CHECK(vuno::LoadLe32(&after.sqd[sq::kBaseNumMsg]) ==
                      vuno::LoadLe32(&before.sqd[sq::kBaseNumMsg]) + 1);
    }
    return std::nullopt;
  }
  if (!messages_after) return std::nullopt;
  const std::vector<std::string> problems = vuno::testing::CheckSound(after.sqd, after.sqi);
  for (const std::string& problem : problems) {
    std::fprintf(stderr, "after the append: %s\n", problem.c_str());
  }
  VUNO_FUZZ_CHECK(problems.empty());
  const vuno::testing::SquishReadResult read = vuno::testing::ReadSquish(after.sqd, after.sqi);
  VUNO_FUZZ_CHECK(read.messages.size() == *messages_after);
  const vuno::testing::SquishMessage& last = read.messages.back().message;
  VUNO_FUZZ_CHECK(last.from == kFrom && last.to == "All" && last.subject == "Statistics");
  VUNO_FUZZ_CHECK(last.text == kText && last.control == kControl);
  return after;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const size_t rest = size - 4;
  const size_t sqd_size = vuno::LoadLe32(data) % (rest + 1);
  const Files input{Bytes(data + 4, data + 4 + sqd_size), Bytes(data + 4 + sqd_size, data + size)};
  const std::optional<Files> once = AppendOnce(input, std::nullopt);
  if (!once) return 0;
  // A base that took one message is sound, so it must take a second one as well (or
  // have run out of room).
  (void)AppendOnce(*once, std::nullopt);
  // The base as a writer leaves it that died after linking its frame, before writing
  // the header: completed and appended to, it ends with two new messages. With no
  // message before, the link is in the header itself: the frame is a mere tail then,
  // which the append writes over.
  Files half = *once;
  std::copy(input.sqd.begin(), input.sqd.begin() + sq::kBaseHeaderSize, half.sqd.begin());
  const size_t messages_before = vuno::LoadLe32(&input.sqd[sq::kBaseNumMsg]);
  (void)AppendOnce(half, messages_before + (messages_before == 0 ? 1 : 2));
  return 0;
}
