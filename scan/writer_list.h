// WriterList: every writer of a newer message with its message count, in the order
// the scan first met the names. Lookup is a hash index, so tallying costs the same
// whatever the number of writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/first_byte_rule.h"
#include "common/squish_format.h"
#include "platform/large_memory.h"

namespace vuno::scan {

// Longest writer name: the from-name field of a message header.
inline constexpr size_t kNameBytes = squish::kNameBytes;

struct WriterEntry {
  char name[kNameBytes];
  uint8_t name_length = 0;
  uint32_t order = 0;  // the writer's place in first-met order, which a sort keeps
  uint64_t msgCount = 0;
  uint64_t text_bytes = 0;  // summed only when the walk is asked for it

  std::string_view Name() const { return std::string_view(name, name_length); }
};

class WriterList {
 public:
  WriterList();

  // The rule by which a from-name counts under its own name; set before the tally
  // begins. Without it, names that begin with a printable byte do.
  void UseFirstByteRule(const FirstByteRule& rule) { first_byte_ = rule; }

  // Raises the count of the writer `name` (at most kNameBytes bytes, no NUL), or
  // appends it with a count of 1; adds `text_bytes` to the writer's text bytes. Each
  // tally returns its ticket: how many tallies came before it.
  uint64_t Tally(std::string_view name, uint64_t text_bytes = 0);
  // The writer of a message's from-name, in every base format: the name, or kNoName
  // (scan/squish/squish_walk.h) when the first-byte rule does not let it count under its
  // own. TallyField takes a whole kNameBytes-byte name field as a Squish or *.MSG
  // header stores it, the name being its bytes before the first NUL; TallyFromName
  // the name already cut at its NUL.
  uint64_t TallyField(const unsigned char* field, uint64_t text_bytes = 0);
  uint64_t TallyFromName(std::string_view name, uint64_t text_bytes = 0);

  // Which writer each tally counted, told as the tally learns it (the writer tallied
  // last joins the table only when another comes, or at Settle): runs of tickets, each
  // run from its first ticket on one writer's, in first-met order. Kept from
  // KeepSettledRuns on; TakeSettledRuns hands over the runs settled since it was last
  // called.
  struct SettledRun {
    uint64_t first_ticket;
    uint32_t order;
  };
  void KeepSettledRuns() { keep_runs_ = true; }
  void TakeSettledRuns(std::vector<SettledRun>& into) {
    into.insert(into.end(), runs_.begin(), runs_.end());
    runs_.clear();
  }
  // The writer tallied last joins the table now.
  void Settle();

  uint64_t writerCount() const;
  // The writers in first-met order. Read once the tally is complete.
  const std::vector<WriterEntry>& entries() const;
  // For the sort, which reorders the entries; no Tally may follow.
  std::vector<WriterEntry>& mutable_entries();
  // Only the writers whose names `keep` accepts, in first-met order, without making
  // the entries of all the others. Read once the tally is complete.
  template <typename Keep>
  std::vector<WriterEntry> Select(Keep&& keep) const;

 private:
  // A name as five machine words: its bytes, zeros after them. With the length, two
  // names are equal exactly when their keys are, and keys hash and compare without a
  // loop over bytes or a call.
  struct Key {
    uint64_t words[5];
    bool operator==(const Key&) const = default;
  };
  static_assert(sizeof(Key) >= kNameBytes, "a key holds a whole name");

  // One cache line per writer: a lookup that finds its writer touches one line, which
  // keeps the cost per message flat however many writers there are.
  struct alignas(64) Slot {
    Key key;
    uint64_t msgCount;  // 0: a free slot
    uint64_t text_bytes;
    uint32_t order;     // the writer's place in first-met order
    uint8_t name_length;
  };
  static_assert(sizeof(Slot) == 64, "a writer's lookup touches one cache line");

  // The writer tallied last, added to the table only when another writer comes: its
  // slot is asked for from memory first, so the walk need not wait for it.
  struct Pending {
    Key key{};
    uint64_t hash = 0;
    uint64_t first_ticket = 0;
    uint64_t msgCount = 0;  // 0: none
    uint64_t text_bytes = 0;
    uint8_t name_length = 0;
  };

  uint64_t Tally(const Key& key, size_t length, uint64_t text_bytes);
  // The entry of the writer met `index`-th; the slots of those met a little later are
  // asked for from memory.
  void Fill(WriterEntry& entry, size_t index) const;
  uint64_t Hash(const Key& key) const;
  void Add(const Pending& writer);
  void Grow();

  FirstByteRule first_byte_;
  std::vector<Slot, platform::LargeAllocator<Slot>> slots_;
  std::vector<uint32_t> order_;  // slot of each writer, in first-met order
  uint64_t seed_;
  Pending pending_;
  uint64_t tickets_ = 0;
  bool keep_runs_ = false;
  std::vector<SettledRun> runs_;
  mutable std::vector<WriterEntry> entries_;
  mutable bool entries_stale_ = false;
};

template <typename Keep>
std::vector<WriterEntry> WriterList::Select(Keep&& keep) const {
  const_cast<WriterList*>(this)->Settle();
  std::vector<WriterEntry> kept;
  WriterEntry entry;
  for (size_t i = 0; i < order_.size(); ++i) {
    Fill(entry, i);
    if (keep(entry.Name())) kept.push_back(entry);
  }
  return kept;
}

}  // namespace vuno::scan
