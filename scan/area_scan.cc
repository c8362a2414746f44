#include "scan/area_scan.h"

#include "scan/area_line.h"
#include "scan/jam_walk.h"
#include "scan/squish_walk.h"

namespace vuno::scan {

namespace {

struct AreaWalk {
  int64_t count;
  bool damaged;
};

AreaWalk WalkArea(const OpenedAreaFile& area, PackedStamp last_run, WriterList& writers, DayTally& days,
                  ExtraTally* extra) {
  if (area.format == BaseFormat::kJam) {
    const JamWalkResult walk = WalkJamHeaders(*area.file, last_run, writers, days, extra);
    return {walk.count, walk.damaged};
  }
  const WalkResult walk = WalkSquishData(*area.file, last_run, writers, days, extra);
  return {walk.count, walk.damaged};
}

}  // namespace

ScanOutcome ScanAreas(const ScanInput& input, ScanReporter& reporter, WriterList& writers,
                      DayTally& days, ScanCounters& counters) {
  const int64_t start = input.clock->Seconds();
  std::string piece;
  ScanOutcome outcome = ScanOutcome::kCompleted;
  while (input.area_list->ReadPiece(piece)) {
    ++counters.areas_seen;
    const OpenedAreaFile area = OpenAreaFile(AreaBasePath(piece), input.open_data_file, input.modified_time);
    const std::string& path = area.path;
    if (!area.file) {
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
    const AreaWalk walk = WalkArea(area, input.last_run, writers, days, input.extra);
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
