#include "scan/case_merge.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "common/byte_order.h"

namespace vuno::scan {

namespace {

// Every figure a writer's messages add up to.
void AddFigures(WriterEntry& into, const WriterEntry& from) {
  into.msgCount += from.msgCount;
  into.text_bytes += from.text_bytes;
}

struct Group {
  WriterEntry sum;     // the figures of all its spellings
  size_t shown;        // the spelling the group is shown under
  size_t key_begin;    // its key in the key text
  size_t key_length;
};

// The groups by their keys, in open addressing at most half full. The keys lie one
// after the other in one text, so a board's writers cost no allocation each.
class GroupIndex {
 public:
  explicit GroupIndex(size_t writers) : slots_(std::bit_ceil(std::max<size_t>(16, 2 * writers)), kFree) {}

  // The group of `key`, or kFree after making `fresh` its group.
  uint32_t FindOrAdd(std::string_view key, const std::string& keys, const std::vector<Group>& groups,
                     uint32_t fresh) {
    const size_t mask = slots_.size() - 1;
    for (size_t at = std::hash<std::string_view>()(key) & mask;; at = (at + 1) & mask) {
      const uint32_t group = slots_[at];
      if (group == kFree) {
        slots_[at] = fresh;
        return kFree;
      }
      const Group& g = groups[group];
      if (std::string_view(keys).substr(g.key_begin, g.key_length) == key) return group;
    }
  }

  static constexpr uint32_t kFree = UINT32_MAX;

 private:
  std::vector<uint32_t> slots_;
};

}  // namespace

void MergeNameCase(std::vector<WriterEntry>& writers, const NameCase& name_case) {
  std::vector<Group> groups;
  groups.reserve(writers.size());
  GroupIndex index(writers.size());
  std::string keys;
  std::string key;
  for (size_t i = 0; i < writers.size(); ++i) {
    name_case.KeyInto(writers[i].Name(), key);
    const uint32_t found = index.FindOrAdd(key, keys, groups, static_cast<uint32_t>(groups.size()));
    if (found == GroupIndex::kFree) {
      groups.push_back({writers[i], i, keys.size(), key.size()});
      keys += key;
      continue;
    }
    Group& group = groups[found];
    AddFigures(group.sum, writers[i]);
    const WriterEntry& shown = writers[group.shown];
    if (writers[i].msgCount > shown.msgCount ||
        (writers[i].msgCount == shown.msgCount && BytesBefore(writers[i].Name(), shown.Name()))) {
      group.shown = i;
    }
  }
  if (groups.size() == writers.size()) return;
  std::vector<WriterEntry> merged;
  merged.reserve(groups.size());
  for (const Group& group : groups) {
    WriterEntry entry = group.sum;
    std::memcpy(entry.name, writers[group.shown].name, kNameBytes);
    entry.name_length = writers[group.shown].name_length;
    merged.push_back(entry);
  }
  writers.swap(merged);
}

}  // namespace vuno::scan
