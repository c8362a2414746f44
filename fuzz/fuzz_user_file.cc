// Fuzzes the user-file reader: the input as a whole USER.BBS, and (sizes divisible by 4)
// the input repeated past two of the reader's 128 KiB blocks, so records straddle its reads. The
// oracle steps through the records by the rule of the format: 240 bytes, or 460 when byte 161 of
// the first record is 23; a trailing piece counts when its 36-byte name is whole.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/byte_source.h"
#include "fuzz/fuzz_check.h"
#include "reports/local_roster.h"

namespace {

constexpr size_t kNameField = 36;
constexpr size_t kRepeatedSize = 2 * 131072 + 1000;

std::vector<std::string> ExpectedNames(const std::vector<unsigned char>& file) {
  const size_t record = file.size() > 161 && file[161] == 23 ? 460 : 240;
  std::vector<std::string> names;
  for (size_t at = 0; at + kNameField <= file.size(); at += record) {
    size_t length = 0;
    while (length < kNameField && file[at + length] != 0) ++length;
    names.emplace_back(reinterpret_cast<const char*>(&file[at]), length);
  }
  return names;
}

void Check(const std::vector<unsigned char>& file) {
  vuno::MemoryByteSource source(file);
  const vuno::reports::LocalRoster roster = vuno::reports::ReadLocalRoster(source);
  const std::vector<std::string> expected = ExpectedNames(file);
  VUNO_FUZZ_CHECK(roster.count() == expected.size());
  VUNO_FUZZ_CHECK(roster.names() == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<unsigned char> file(data, data + size);
  Check(file);
  // A quarter of the inputs, as the long file costs far more than the input itself.
  if (size == 0 || size % 4 != 0) return 0;
  while (file.size() < kRepeatedSize) {
    const size_t held = file.size();
    file.resize(2 * held);
    std::memcpy(file.data() + held, file.data(), held);
  }
  Check(file);
  return 0;
}
