// Writes a whole benchmark board into a folder: the Squish areas under areas/,
// liste.lst naming them, user.bbs, vuno.cfg with the last-run date, the two
// bulletin frame files, and board.txt with the shape and the counts a correct
// scan must find.
#pragma once

#include <cstdint>
#include <string>

#include "tools/bench/board_shape.h"

namespace vuno::bench {

struct BoardTotals {
  int64_t messages = 0;       // all messages of all areas
  int64_t newer = 0;          // messages that arrived after the last run
  int64_t newer_writers = 0;  // distinct tallied writer names of those
  int64_t data_bytes = 0;     // sum of the .SQD sizes
};

struct BoardResult {
  std::string error;  // empty on success
  BoardTotals totals;
};

// The shape's values checked against what a board can hold; empty when fine.
std::string CheckShape(const BoardShape& shape);

// `folder` is created when missing; files of an earlier board there are
// replaced. Paths written into liste.lst and vuno.cfg are absolute.
[[nodiscard]] BoardResult WriteBoard(const BoardShape& shape, const std::string& folder);

}  // namespace vuno::bench
