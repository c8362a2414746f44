#include "scan/area_scan.h"

#include "scan/area_line.h"
#include "scan/squish_walk.h"

namespace vuno::scan {

namespace {

// Unix tossers name their bases in lower case; the upper-case name comes first.
std::unique_ptr<ByteSource> OpenDataFile(const DataFileOpener& open, const std::string& base,
                                         std::string& opened_path) {
  opened_path = base + ".SQD";
  bool not_found = false;
  std::unique_ptr<ByteSource> file = open(opened_path, &not_found);
  if (file || !not_found) return file;
  const std::string lower = base + ".sqd";
  file = open(lower, &not_found);
  if (file) opened_path = lower;
  return file;
}

}  // namespace

ScanOutcome ScanAreas(const ScanInput& input, ScanReporter& reporter, WriterList& writers,
                      DayTally& days, ScanCounters& counters) {
  const int64_t start = input.clock->Seconds();
  std::string piece;
  ScanOutcome outcome = ScanOutcome::kCompleted;
  while (input.area_list->ReadPiece(piece)) {
    ++counters.areas_seen;
    std::string path;
    std::unique_ptr<ByteSource> file = OpenDataFile(input.open_data_file, AreaBasePath(piece), path);
    if (!file) {
      reporter.AreaFailed(path);
      if (input.extra != nullptr) input.extra->AreaFailed(path);
      ++counters.area_errors;
      if (input.stop_on_error) {
        outcome = ScanOutcome::kStoppedOnError;
        break;
      }
      continue;
    }
    reporter.AreaOpened(path);
    if (input.extra != nullptr) input.extra->AreaBegun(path);
    const WalkResult walk = WalkSquishData(*file, input.last_run, writers, days, input.extra);
    counters.message_total += walk.count;
    reporter.AreaCounted(walk.count);
    if (input.extra != nullptr) input.extra->AreaEnded(walk.count, walk.damaged);
    if (walk.damaged) {
      reporter.AreaDamaged(path);
      ++counters.area_errors;
    }
  }
  const int64_t elapsed = input.clock->Seconds() - start;
  counters.duration = elapsed > 0 ? static_cast<uint64_t>(elapsed) : 1;
  return outcome;
}

}  // namespace vuno::scan
