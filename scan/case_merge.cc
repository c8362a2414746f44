#include "scan/case_merge.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

namespace vuno::scan {

namespace {

// Whether spelling `a` comes before `b` in byte order, bytes as unsigned values, a
// name before every longer one that begins with it.
bool BytesBefore(const WriterEntry& a, const WriterEntry& b) {
  const size_t common = std::min(a.name_length, b.name_length);
  const int order = common == 0 ? 0 : std::memcmp(a.name, b.name, common);
  return order != 0 ? order < 0 : a.name_length < b.name_length;
}

// Every figure a writer's messages add up to.
void AddFigures(WriterEntry& into, const WriterEntry& from) {
  into.msgCount += from.msgCount;
  into.text_bytes += from.text_bytes;
}

}  // namespace

void MergeNameCase(std::vector<WriterEntry>& writers, const NameCase& name_case) {
  struct Group {
    WriterEntry sum;       // the figures of all its spellings
    size_t shown;          // the spelling the group is shown under
  };
  std::vector<Group> groups;
  std::unordered_map<std::string, size_t> group_of;
  group_of.reserve(writers.size());
  std::string key;
  bool merged = false;
  for (size_t i = 0; i < writers.size(); ++i) {
    name_case.KeyInto(writers[i].Name(), key);
    const auto [at, added] = group_of.try_emplace(key, groups.size());
    if (added) {
      groups.push_back({writers[i], i});
      continue;
    }
    merged = true;
    Group& group = groups[at->second];
    AddFigures(group.sum, writers[i]);
    const WriterEntry& shown = writers[group.shown];
    if (writers[i].msgCount > shown.msgCount ||
        (writers[i].msgCount == shown.msgCount && BytesBefore(writers[i], shown))) {
      group.shown = i;
    }
  }
  if (!merged) return;
  std::vector<WriterEntry> result;
  result.reserve(groups.size());
  for (const Group& group : groups) {
    WriterEntry entry = group.sum;
    std::memcpy(entry.name, writers[group.shown].name, kNameBytes);
    entry.name_length = writers[group.shown].name_length;
    result.push_back(entry);
  }
  writers.swap(result);
}

}  // namespace vuno::scan
