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
#include "posting/msgbase/message_base.h"
#include "testing/bytes.h"
#include "testing/squish_layout.h"
#include "testing/squish_reader.h"
#include "testing/temp_dir.h"

namespace {

namespace msgbase = vuno::msgbase;
namespace sq = vuno::testing::squish;
using vuno::testing::Bytes;

constexpr std::string_view kFrom = "vuno";
constexpr std::string_view kText = "Hello, this is the ranking.\r";
constexpr std::string_view kControl = "\x01MSGID: 2:240/1234 5f5e1000\x01PID: vuno";

const vuno::testing::TempDir& Dir() {
  static const vuno::testing::TempDir dir;
  return dir;
}

std::array<unsigned char, msgbase::kMessageHeaderSize> Header() {
  std::array<unsigned char, msgbase::kMessageHeaderSize> header{};
  vuno::StoreLe32(header.data() + sq::kMsgAttr, sq::kAttrLocal);
  std::memcpy(header.data() + sq::kMsgFrom, kFrom.data(), kFrom.size());
  std::memcpy(header.data() + sq::kMsgTo, "All", 3);
  std::memcpy(header.data() + sq::kMsgSubject, "Statistics", 10);
  return header;
}

bool Written(msgbase::WriteResult r) {
  return r == msgbase::WriteResult::kWritten || r == msgbase::WriteResult::kNotFlushed;
}

// The poster's steps; true when the message was written.
bool Post(const std::string& base_path, bool must_take_it) {
  const auto library = msgbase::Library::Open(msgbase::MakeInitBlock(2));
  VUNO_FUZZ_CHECK(library.has_value());
  msgbase::OpenedArea opened =
      library->OpenArea(base_path, msgbase::kAreaModeOpenExisting, msgbase::kAreaTypeSquish);
  if (must_take_it) VUNO_FUZZ_CHECK(opened.area != nullptr);
  if (!opened.area) return false;
  const msgbase::LockResult lock = opened.area->Lock();
  VUNO_FUZZ_CHECK(lock == msgbase::LockResult::kLocked);
  msgbase::OpenedMessage message =
      opened.area->OpenMessage(msgbase::kMessageModeCreate, msgbase::kNewMessageNumber);
  if (must_take_it) {
    VUNO_FUZZ_CHECK(message.message != nullptr ||
                    message.error == msgbase::MessageOpenError::kNoRoom);
  }
  if (!message.message) return false;
  const auto header = Header();
  const auto* text = reinterpret_cast<const unsigned char*>(kText.data());
  const auto* control = reinterpret_cast<const unsigned char*>(kControl.data());
  const msgbase::WriteResult result =
      message.message->Write(0, header, {text, kText.size()}, kText.size(), kText.size(),
                             kControl.size(), {control, kControl.size()});
  if (must_take_it) VUNO_FUZZ_CHECK(Written(result) || result == msgbase::WriteResult::kNoRoom);
  message.message->Close();
  opened.area->Close();
  return Written(result);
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
