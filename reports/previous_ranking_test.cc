/*
 * Checks which lines of a ranking text take a place and how names are found again, through a table
 * of small texts given to Parse. A second test goes through Read with in-memory sources to check
 * the size limit.
 */
#include "reports/previous_ranking.h"

#include <gtest/gtest.h>

#include <string>

namespace vuno::reports {
namespace {

TEST(PreviousRanking, PlacesOfTheLinesUserLstHolds) {
  const struct {
    const char* what;
    std::string text;
    // nullopt marks a name that must have no place.
    std::vector<std::pair<std::string, std::optional<uint64_t>>> places;
  } kCases[] = {
      {"no file", "", {{"Anna", std::nullopt}}},
      {"lines in order", "  0012 => Anna\n  0007 => Bob\n", {{"Anna", 1}, {"Bob", 2}, {"Carl", std::nullopt}}},
      {"ties keep their lines' order", "  0005 => Bob\n  0005 => Anna\n", {{"Bob", 1}, {"Anna", 2}}},
      {"names with '?' as written", "  0003 => Ctl?X\n  0002 => Who?\n", {{"Ctl?X", 1}, {"Who?", 2}}},
      {"a cut last line takes no place", "  0012 => Anna\n  0007 => Bo", {{"Anna", 1}, {"Bo", std::nullopt}}},
      {"CR LF line ends", "  0012 => Anna\r\n  0001 => Bob\r\n", {{"Anna", 1}, {"Bob", 2}}},
      {"other lines take no place", "Ranking\n\n  0012 => Anna\n 12 => x\n  ab => y\n  0001 => Bob\n",
       {{"Anna", 1}, {"Bob", 2}, {"x", std::nullopt}, {"y", std::nullopt}}},
      {"counts of more digits", "  123456 => Big\n", {{"Big", 1}}},
      {"a name twice keeps its first place", "  0003 => Anna\n  0002 => Anna\n  0001 => Bob\n",
       {{"Anna", 1}, {"Bob", 3}}},
  };
  for (const auto& c : kCases) {
    const PreviousRanking ranking = PreviousRanking::Parse(c.text);
    for (const auto& [name, place] : c.places) EXPECT_EQ(ranking.PlaceOf(name), place) << c.what << ": " << name;
  }
}

TEST(PreviousRanking, AFileTooLargeForARankingGivesNoPlaces) {
  std::string text = "  0001 => Anna\n";
  MemoryByteSource small(std::vector<unsigned char>(text.begin(), text.end()));
  EXPECT_EQ(PreviousRanking::Read(small).PlaceOf("Anna"), 1u);
  // One byte over the limit, with the valid Anna line still in front: size 0 shows that the whole
  // file is refused, not just its tail.
  text.resize(PreviousRanking::kMaxBytes + 1, ' ');
  MemoryByteSource large(std::vector<unsigned char>(text.begin(), text.end()));
  EXPECT_EQ(PreviousRanking::Read(large).size(), 0u);
}

}  // namespace
}  // namespace vuno::reports
