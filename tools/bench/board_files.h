// The small files of a benchmark board beside its areas: the user file, the
// configuration, the area list, the bulletin frame and the description.
#pragma once

#include <string>
#include <vector>

#include "tools/bench/board_shape.h"
#include "tools/bench/board_writer.h"

namespace vuno::bench {

// user.bbs: one 240-byte record per name, name at offset 0, the record-length
// byte of that board version (12, for 12 x 20 bytes) at offset 161.
[[nodiscard]] bool WriteUserFile(const std::string& path, const std::vector<std::string>& names);

// vuno.cfg: the board's directories, SetAuto, and a StartLog line followed by
// the six last-run lines, which a run rewrites in place.
[[nodiscard]] bool WriteConfiguration(const std::string& path, const std::string& folder,
                                      const BoardShape& shape);

// liste.lst: one area path per line.
[[nodiscard]] bool WriteAreaList(const std::string& path, const std::vector<std::string>& areas);

// top.mec and bottom.mec, the bulletin's frame, in `folder`.
[[nodiscard]] bool WriteBulletinFrame(const std::string& folder);

// board.txt: "shape <DescribeShape>" then one "name value" line per total.
[[nodiscard]] bool WriteDescription(const std::string& path, const BoardShape& shape,
                                    const BoardTotals& totals);

}  // namespace vuno::bench
