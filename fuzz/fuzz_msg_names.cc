// Fuzzes the choice of message files in a *.MSG directory. Input: names separated by
// '/', each name's first byte its modification time. The oracle reads each name with
// a parse of its own: digits, then ".msg" in any case, a number from 1 to 65535; of the
// names of one number the one modified last, the first in byte order among equals;
// ascending numbers. The poster's next number follows the highest of them all.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "posting/msgbase/msg/msg_append.h"
#include "scan/msg/msg_walk.h"
#include "testing/msg_builder.h"

namespace {

long NumberOf(const std::string& name) {
  if (name.size() < 5) return 0;
  const std::string suffix = name.substr(name.size() - 4);
  if (suffix[0] != '.' || (suffix[1] | 0x20) != 'm' || (suffix[2] | 0x20) != 's' || (suffix[3] | 0x20) != 'g') return 0;
  long number = 0;
  for (size_t i = 0; i + 4 < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    number = number * 10 + (name[i] - '0');
    if (number > 65535) return 0;
  }
  return number;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  vuno::testing::MemoryMessageDirectory dir;
  std::vector<std::string> names;
  std::map<std::string, int64_t> seen;
  size_t at = 0;
  while (at < input.size() && names.size() < 200) {
    size_t end = input.find('/', at);
    if (end == std::string::npos) end = input.size();
    if (end > at + 1) {
      const std::string name = input.substr(at + 1, end - at - 1);
      if (seen.emplace(name, static_cast<unsigned char>(input[at])).second) {
        names.push_back(name);
        dir.Add(name, vuno::testing::Bytes(190, 0), static_cast<unsigned char>(input[at]));
      }
    }
    at = end + 1;
  }
  // number -> (time, name) of the name to read
  std::map<long, std::pair<int64_t, std::string>> expected;
  long highest = 0;
  for (const auto& [name, time] : seen) {  // byte order
    const long number = NumberOf(name);
    if (number == 0) continue;
    highest = std::max(highest, number);
    auto it = expected.find(number);
    if (it == expected.end() || time > it->second.first) expected[number] = {time, name};
  }
  const std::vector<vuno::scan::NumberedName> chosen = vuno::scan::MessagesByNumber(dir);
  VUNO_FUZZ_CHECK(chosen.size() == expected.size());
  size_t i = 0;
  for (const auto& [number, pick] : expected) {
    VUNO_FUZZ_CHECK(chosen[i].number == static_cast<uint32_t>(number));
    VUNO_FUZZ_CHECK(dir.names()[chosen[i].index] == pick.second);
    ++i;
  }
  VUNO_FUZZ_CHECK(vuno::msgbase::HighestMessageNumber(names) == static_cast<uint32_t>(highest));
  return 0;
}
