// What the scan tells of the data files it will read, so that the storage can start
// on them early. Only advice: what the scan reads and reports never depends on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vuno {

class ReadAheadHints {
 public:
  virtual ~ReadAheadHints() = default;
  // How many areas past the one being walked the scan should announce.
  virtual size_t areas_wanted() const = 0;
  // Area `index` of the list (counted from 0) will be read from the first of `paths`
  // that opens. Areas are announced in list order.
  virtual void Coming(uint64_t index, std::vector<std::string> paths) = 0;
  // The scan begins walking area `index`, whose data file it has opened; every area
  // before it is done.
  virtual void Walking(uint64_t index) = 0;
};

}  // namespace vuno
