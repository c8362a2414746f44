/*
 * Turns the text of an earlier list into a map from name to place. Read gathers the file up to a
 * size limit and hands it to Parse, which numbers the well-formed lines.
 */
#include "reports/previous_ranking.h"

#include <vector>

namespace vuno::reports {

PreviousRanking PreviousRanking::Parse(std::string_view text) {
  PreviousRanking ranking;
  uint64_t place = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    if (end == std::string_view::npos) break;
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() < 3 || line[0] != ' ' || line[1] != ' ') continue;
    size_t i = 2;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    // In "  0012 => Anna" the digits end at i = 6 and the name starts at 10; i still 2 means no
    // digits.
    if (i == 2 || line.substr(i, 4) != " => ") continue;
    ++place;
    ranking.places_.emplace(std::string(line.substr(i + 4)), place);  // the first place of a name stays
  }
  return ranking;
}

PreviousRanking PreviousRanking::Read(ByteSource& file) {
  std::string text;
  std::vector<unsigned char> block(64 * 1024);
  // Reading runs on until the limit is passed, so a file of exactly kMaxBytes is still parsed.
  while (text.size() <= kMaxBytes) {
    const size_t got = file.ReadAt(text.size(), block.data(), block.size());
    if (got == 0) break;
    text.append(reinterpret_cast<const char*>(block.data()), got);
  }
  if (text.size() > kMaxBytes) return {};
  return Parse(text);
}

std::optional<uint64_t> PreviousRanking::PlaceOf(std::string_view list_name) const {
  const auto found = places_.find(std::string(list_name));
  if (found == places_.end()) return std::nullopt;
  return found->second;
}

}  // namespace vuno::reports
