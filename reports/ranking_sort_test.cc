// Tests of the ranking order: counts, name bytes and ties on fixed lists, and random
// lists checked against a plain neighbour-exchange sort over the same rule.
#include "reports/ranking_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "reports/shown_writers.h"
#include "testing/writer_entry.h"

namespace vuno::reports {
namespace {

using scan::WriterEntry;
using ::vuno::testing::Entry;
using Pairs = std::vector<std::pair<std::string, uint64_t>>;

std::vector<WriterEntry> Entries(const Pairs& pairs) {
  std::vector<WriterEntry> entries;
  for (const auto& [name, count] : pairs) entries.push_back(Entry(name, count));
  return entries;
}

Pairs PairsOf(const std::vector<WriterEntry>& entries) {
  Pairs pairs;
  for (const WriterEntry& e : entries) pairs.emplace_back(std::string(e.Name()), e.msgCount);
  return pairs;
}

TEST(SortWriters, OrdersByCountThenByNameBytes) {
  struct Case {
    const char* label;
    Pairs input;
    Pairs sorted;
  };
  const std::vector<Case> cases = {
      {"no writers", {}, {}},
      {"one writer", {{"Bob", 3}}, {{"Bob", 3}}},
      {"count first, ties by name",
       {{"Bob", 3}, {"Carl", 5}, {"Anna", 5}, {"Dora", 1}},
       {{"Anna", 5}, {"Carl", 5}, {"Bob", 3}, {"Dora", 1}}},
      {"capitals before small letters", {{"bob", 2}, {"Zed", 2}}, {{"Zed", 2}, {"bob", 2}}},
      {"a name before a longer name that begins with it", {{"Anna", 2}, {"Ann", 2}}, {{"Ann", 2}, {"Anna", 2}}},
      {"bytes above 0x7F sort after ASCII", {{"\x81" "ber", 4}, {"zebra", 4}}, {{"zebra", 4}, {"\x81" "ber", 4}}},
      {"counts beyond 16 bits", {{"A", 40000}, {"B", 70000}, {"C", 5000000000}},
       {{"C", 5000000000}, {"B", 70000}, {"A", 40000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<WriterEntry> entries = Entries(c.input);
    SortWriters(entries);
    EXPECT_EQ(PairsOf(entries), c.sorted);
  }
}

// The slow, obviously right reference: N-1 full passes over neighbours, exchanging on a higher count below, then on equal counts a greater name
// (terminated strings compared as unsigned bytes).
void ExchangeSort(Pairs& list) {
  const size_t n = list.size();
  for (size_t pass = 1; pass < n; ++pass) {
    for (size_t i = 0; i + 1 < n; ++i) {
      auto& a = list[i];
      auto& b = list[i + 1];
      if (b.second > a.second) std::swap(a, b);
      if (a.second == b.second && std::strcmp(a.first.c_str(), b.first.c_str()) > 0) std::swap(a.first, b.first);
    }
  }
}

TEST(SortWriters, MatchesTheExchangeSortOnRandomLists) {
  std::mt19937 random(1995);
  const std::string alphabet = std::string("aAbZ ") + "\x81\xE1";
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    Pairs list;
    const int size = static_cast<int>(random() % 40);
    for (int i = 0; i < size; ++i) {
      // Half the names share a stem of up to 17 bytes, so some differ only late.
      std::string name = random() % 2 ? std::string("Andreas B. Muelle", random() % 18) : "";
      const int length = 1 + static_cast<int>(random() % 4);
      for (int k = 0; k < length; ++k) name.push_back(alphabet[random() % alphabet.size()]);
      // Names in a tally are unique.
      if (std::any_of(list.begin(), list.end(), [&](const auto& p) { return p.first == name; })) continue;
      list.emplace_back(name, random() % 4);
    }
    std::vector<WriterEntry> entries = Entries(list);
    SortWriters(entries);
    ExchangeSort(list);
    EXPECT_EQ(PairsOf(entries), list);
  }
}

// The ranking's writers picked from the tally and sorted alone stand in the very
// order the whole sort gives them: with every writer local (an empty roster), with a
// roster whose names writers begin, and with hidden names.
TEST(SortWriters, TheShownWritersAloneSortAsInTheWholeList) {
  std::mt19937 random(2026);
  const std::vector<std::string> stems = {"Anna", "Bob", "Carl", "Dora", "Ann", "bob"};
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    scan::WriterList tally;
    const int messages = static_cast<int>(random() % 120);
    for (int i = 0; i < messages; ++i) {
      std::string name = stems[random() % stems.size()];
      for (int k = static_cast<int>(random() % 3); k > 0; --k) name.push_back(static_cast<char>('a' + random() % 3));
      tally.Tally(name);
    }
    LocalRoster roster;
    for (int k = static_cast<int>(random() % 4); k > 0; --k) roster.Add(stems[random() % stems.size()] + "abc");
    std::vector<std::string> hidden;
    if (random() % 2) hidden.push_back(stems[random() % stems.size()]);
    const ShownWriters shown(roster, hidden);

    std::vector<WriterEntry> all = tally.entries();
    SortWriters(all);
    Pairs expected;
    for (const WriterEntry& e : all) {
      if (shown.IsShown(e.Name())) expected.emplace_back(std::string(e.Name()), e.msgCount);
    }
    std::vector<WriterEntry> picked = tally.Select([&](std::string_view name) { return shown.IsShown(name); });
    SortWriters(picked);
    EXPECT_EQ(PairsOf(picked), expected);
  }
}

}  // namespace
}  // namespace vuno::reports
