// Builds one writer-list entry from a name and a count, for tests of what is done with
// the tallied list (sorting, the ranking files). Header-only: the tests that use it link
// the scan library that defines the entry.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "scan/writer_list.h"

namespace vuno::testing {

// `name` holds at most scan::kNameBytes bytes.
inline scan::WriterEntry Entry(std::string_view name, uint64_t count) {
  scan::WriterEntry entry{};
  std::memcpy(entry.name, name.data(), name.size());
  entry.name_length = static_cast<uint8_t>(name.size());
  entry.msgCount = count;
  return entry;
}

}  // namespace vuno::testing
