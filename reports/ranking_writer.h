// WriteRanking: the ranking of the board's most active local writers as the plain list
// USER.LST and, when a MecFile is configured, the MECCA bulletin VUNO.MEC framed by
// top.mec and bottom.mec. Writes no log line and prints nothing; the caller reports.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/local_time.h"
#include "common/name_case.h"
#include "messages/catalogue.h"
#include "platform/output_file.h"
#include "reports/local_roster.h"
#include "scan/writer_list.h"

namespace vuno::reports {

struct RankingOptions {
  int64_t BestCount = 65535;    // at most this many shown writers are listed
  bool MecFileGiven = false;    // a MecFile line was present: write the bulletin
  std::string MecFile;          // directory prefix of VUNO.MEC, ending in its separator
  int64_t MecBestCount = 15;    // ranks that get a bulletin line; rank 1 always does
  // With it, writers are compared with the roster and the hidden names without letter
  // case and without blanks at either end.
  const NameCase* name_case = nullptr;
  // Prefix of top.mec and bottom.mec. vuno reads them from the current directory (empty
  // prefix), never from under MecFile.
  std::string frame_prefix;
};

struct RankingResult {
  // kBulletinNotWritten: created, but a write, flush or close of it failed.
  enum class Status { kWritten, kBulletinNotCreated, kBulletinNotWritten };
  Status status = Status::kWritten;
  // The bulletin written, or the one that could not be created; empty when none.
  std::string bulletin_path;
  uint64_t listed = 0;  // lines written to USER.LST
  // kBulletinNotWritten: the bulletin's OutputFile::failure_order.
  uint64_t bulletin_failure_order = 0;
};

// Walks `writers` (in ranking order, see SortWriters) and lists each shown writer in
// USER.LST as MsgRankLine, until BestCount writers are listed. A writer is shown when
// it is local (the roster is empty, or a roster name equals or begins with its name)
// and no hidden name equals or begins with its name; writers not shown take no place.
// With MecFileGiven, the first shown writer creates MecFile + "VUNO.MEC": the bytes of
// top.mec, the heading with the clock's time, then one coloured line for each rank up
// to MecBestCount; bottom.mec ends it. Missing frame files are left out silently.
// Names are written with control bytes as '?', and '[' doubled in the bulletin.
// When the bulletin cannot be created the result is kBulletinNotCreated with its path;
// USER.LST then holds the first shown writer's line and nothing more is written.
// The bulletin is closed on return; `user_list` is left open (its own failures are
// for its owner to see when closing it).
[[nodiscard]] RankingResult WriteRanking(std::span<const scan::WriterEntry> writers, const LocalRoster& roster,
                                         const std::vector<std::string>& hidden_names,
                                         const RankingOptions& options, const messages::Catalogue& catalogue,
                                         platform::OutputFile& user_list, Clock& clock);

}  // namespace vuno::reports
