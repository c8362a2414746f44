// Fuzzes the message-base layer's JAM append on real files: the input is a JAM base
// (a 4-byte little-endian length of the .JHR, another of the .JDT, then the .JHR, the
// .JDT and the .JDX bytes), written to a fresh folder; then one message is appended as
// the poster does, and when that worked, another. A base the independent checker finds
// sound must take the message and stay sound with it as its last indexed message, every
// earlier one kept and the headers a dead writer left unindexed indexed before it; a
// base that does not take it must be left byte for byte.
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
#include "testing/jam_reader.h"
#include "testing/squish_layout.h"
#include "testing/temp_dir.h"

namespace {

namespace msgbase = vuno::msgbase;
namespace sq = vuno::testing::squish;
namespace id = vuno::testing::jam_id;
using vuno::testing::Bytes;
using vuno::testing::JamBase;

constexpr std::string_view kFrom = vuno::fuzz::kPostFrom;
constexpr std::string_view kText = vuno::fuzz::kPostText;
constexpr std::string_view kControl = "\x01MSGID: 2:240/1234 5f5e1000\x01PID: vuno\x01" "CHRS: IBMPC 2";

const vuno::testing::TempDir& Dir() { return vuno::fuzz::PostDir(); }

bool Post(const std::string& base_path, bool must_take_it) {
  return vuno::fuzz::Post(base_path, must_take_it, kControl);
}

std::vector<std::string> Problems(const JamBase& b) { return vuno::testing::JamProblems(b.jhr, b.jdt, b.jdx); }

// Writes the base, appends one message and checks the outcome. Returns the files after
// the append when the base was sound and took the message.
std::optional<JamBase> AppendOnce(const JamBase& before) {
  const std::string base_path = Dir().Path("area");
  VUNO_FUZZ_CHECK(before.Write(base_path));
  const bool sound_before = Problems(before).empty();
  const bool written = Post(base_path, sound_before);
  const JamBase after = vuno::testing::ReadJamFiles(base_path);
  if (!written) {
    VUNO_FUZZ_CHECK(after.jhr == before.jhr && after.jdt == before.jdt && after.jdx == before.jdx);
    return std::nullopt;
  }
  // Whatever the base: the old index and texts are kept, records are added (one for
  // the message, one for each header a dead writer left unindexed).
  VUNO_FUZZ_CHECK(after.jdx.size() >= before.jdx.size() + 8 && (after.jdx.size() - before.jdx.size()) % 8 == 0);
  VUNO_FUZZ_CHECK(std::equal(before.jdx.begin(), before.jdx.end(), after.jdx.begin()));
  VUNO_FUZZ_CHECK(std::equal(before.jdt.begin(), before.jdt.end(), after.jdt.begin()));
  VUNO_FUZZ_CHECK(std::equal(before.jhr.begin() + 24, before.jhr.begin() + 1024, after.jhr.begin() + 24));
  if (!sound_before) return std::nullopt;
  const std::vector<std::string> problems = Problems(after);
  for (const std::string& problem : problems) std::fprintf(stderr, "after the append: %s\n", problem.c_str());
  VUNO_FUZZ_CHECK(problems.empty());
  const vuno::testing::JamRead old_read = vuno::testing::ReadJam(before.jhr, before.jdt, before.jdx);
  const auto old_indexed = old_read.Indexed();
  const auto completed = vuno::testing::HeadersToComplete(old_read, before.jdt.size());
  const auto indexed = vuno::testing::ReadJam(after.jhr, after.jdt, after.jdx).Indexed();
  VUNO_FUZZ_CHECK(after.jdx.size() == before.jdx.size() + 8 * (completed.size() + 1));
  VUNO_FUZZ_CHECK(indexed.size() == old_indexed.size() + completed.size() + 1);
  VUNO_FUZZ_CHECK(std::equal(old_indexed.begin(), old_indexed.end(), indexed.begin()));
  for (size_t i = 0; i < completed.size(); ++i) VUNO_FUZZ_CHECK(indexed[old_indexed.size() + i] == completed[i].message);
  const vuno::testing::JamMessage& last = indexed.back();
  VUNO_FUZZ_CHECK(last.Subfield(id::kSenderName) == kFrom && last.Subfield(id::kReceiverName) == "All");
  VUNO_FUZZ_CHECK(last.Subfield(id::kSubject) == "Statistics" && last.text == kText);
  VUNO_FUZZ_CHECK(last.Subfield(id::kMsgId) == "2:240/1234 5f5e1000" && last.Subfield(id::kPid) == "vuno");
  VUNO_FUZZ_CHECK(last.Subfield(id::kKludge) == "CHRS: IBMPC 2");
  return after;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  const size_t rest = size - 8;
  const size_t jhr_size = vuno::LoadLe32(data) % (rest + 1);
  const size_t jdt_size = vuno::LoadLe32(data + 4) % (rest - jhr_size + 1);
  JamBase input;
  input.jhr.assign(data + 8, data + 8 + jhr_size);
  input.jdt.assign(data + 8 + jhr_size, data + 8 + jhr_size + jdt_size);
  input.jdx.assign(data + 8 + jhr_size + jdt_size, data + size);
  const std::optional<JamBase> once = AppendOnce(input);
  // A base that took one message is sound, so it must take a second one as well.
  if (once) (void)AppendOnce(*once);
  return 0;
}
