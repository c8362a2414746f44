// WriterList: every writer of a newer message with its message count, in the order
// the scan first met the names. Lookup is a hash index, so tallying costs the same
// whatever the number of writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vuno::scan {

// Longest writer name: the from-name field of a message header.
inline constexpr size_t kNameBytes = 36;

struct WriterEntry {
  char name[kNameBytes];
  uint8_t name_length = 0;
  uint64_t msgCount = 0;

  std::string_view Name() const { return std::string_view(name, name_length); }
};

class WriterList {
 public:
  WriterList();

  // Raises the count of the writer `name` (at most kNameBytes bytes, no NUL), or
  // appends it with a count of 1.
  void Tally(std::string_view name);

  uint64_t writerCount() const { return entries_.size(); }
  const std::vector<WriterEntry>& entries() const { return entries_; }
  // For the sort, which reorders the entries; the index is no longer used after it.
  std::vector<WriterEntry>& mutable_entries() { return entries_; }

 private:
  void Grow();

  std::vector<WriterEntry> entries_;
  std::vector<uint32_t> slots_;  // entry index + 1; 0 is an empty slot
  uint64_t seed_;
};

}  // namespace vuno::scan
