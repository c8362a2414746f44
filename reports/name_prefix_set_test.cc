/*
 * Checks the prefix lookup on random name lists against a linear scan with starts_with; the fixed
 * seed makes a failing round repeatable.
 */
#include "reports/name_prefix_set.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vuno::reports {
namespace {

// Against the plain definition, on names that often share long beginnings and
// differ in bytes on both sides of 0x80.
TEST(NamePrefixSet, MatchesWhatBeginsWithTheWriter) {
  std::mt19937 random(1995);
  const std::string alphabet = std::string("aB \x81\xE1", 5);
  const auto name = [&] {
    // The stem is cut to 0 to 17 bytes, so many names agree in their first eight and the lookup
    // must compare whole names.
    std::string text = random() % 2 ? std::string("Andreas B. Muelle", random() % 18) : "";
    for (int i = static_cast<int>(random() % 4); i > 0; --i) text.push_back(alphabet[random() % alphabet.size()]);
    return text;
  };
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> stored;
    for (int i = static_cast<int>(random() % 30); i > 0; --i) stored.push_back(name());
    const NamePrefixSet set(stored);
    for (int i = 0; i < 50; ++i) {
      // Every fifth writer is the beginning of a stored name, which guarantees real matches; a cut
      // to 0 bytes matches all stored names.
      const std::string writer = i % 5 == 0 && !stored.empty() ? stored[random() % stored.size()].substr(0, random() % 20)
                                                                : name();
      bool expected = false;
      for (const std::string& s : stored) expected = expected || s.starts_with(writer);
      EXPECT_EQ(set.MatchesWriter(writer), expected) << round << " [" << writer << "]";
    }
  }
}

}  // namespace
}  // namespace vuno::reports
