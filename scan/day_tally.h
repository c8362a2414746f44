// DayTally: newer messages per calendar day, 12 months of 31 cells a year, from the
// build's base year to 2107, the last year a DOS date holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vuno::scan {

inline constexpr int kLastTableYear = 207;  // years since 1900

class DayTally {
 public:
  // `base_year` in years since 1900: 70 in the threaded build, 92 in the single-tasking one.
  explicit DayTally(int base_year);

  // Counts one message of `year` (since 1900), `month` (1-12) and `day` (1-31), the
  // fields used as decoded: the cell index may fall into a neighbouring month. A
  // message whose index lies outside the table is not counted here.
  void Count(int year, int month, int day) {
    const int64_t index = (int64_t{year - base_year_} * 12 + (month - 1)) * 31 + (day - 1);
    if (index >= 0 && static_cast<uint64_t>(index) < cells_.size()) ++cells_[static_cast<size_t>(index)];
  }

  int baseYear() const { return base_year_; }
  int yearCount() const { return kLastTableYear - base_year_ + 1; }
  // Count of the cell of `year` (since 1900), `month` (1-12), `day` (1-31).
  uint64_t Cell(int year, int month, int day) const {
    return cells_[static_cast<size_t>(((year - base_year_) * 12 + (month - 1)) * 31 + (day - 1))];
  }

 private:
  int base_year_;
  std::vector<uint64_t> cells_;
};

}  // namespace vuno::scan
