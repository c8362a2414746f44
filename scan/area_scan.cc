/*
 * Takes the area list entry by entry, opens what the entry names, and sends it to the walk for its
 * format, which feeds the writers, the days and, when wanted, the extra tally. AreaQueue sits
 * between the list and the loop so that coming areas can be announced before their turn. The extra
 * tally depends on the order of begin, walk and end, since it books figures to the area begun
 * last.
 */
#include "scan/area_scan.h"

#include <deque>
#include <utility>

#include "scan/area_line.h"
#include "scan/jam/jam_walk.h"
#include "scan/msg/msg_walk.h"
#include "scan/squish/squish_walk.h"

namespace vuno::scan {

namespace {

// The part of a walk's result that the three formats share.
struct AreaWalk {
  int64_t count;
  bool damaged;
};

// The .JDT beside a .JHR, in the same spelling; null when it does not open.
std::unique_ptr<ByteSource> OpenJamTexts(const std::string& header_path, const DataFileOpener& open) {
  // Keeps the subtraction of 4 below from wrapping around on a shorter path.
  if (header_path.size() < 4) return nullptr;
  const bool lower = header_path.compare(header_path.size() - 4, 4, ".jhr") == 0;
  bool not_found = false;
  // not_found is dropped: absent and unreadable texts both come back as null, and the headers are
  // walked all the same.
  return open(header_path.substr(0, header_path.size() - 4) + (lower ? ".jdt" : ".JDT"), &not_found);
}

AreaWalk WalkArea(const OpenedAreaFile& area, CountedStamps counted, WriterList& writers, DayTally& days,
                  ExtraTally* extra, const DataFileOpener& open) {
  if (area.format == BaseFormat::kJam) {
    // The texts are read only for the web reports.
    const std::unique_ptr<ByteSource> texts = extra != nullptr ? OpenJamTexts(area.path, open) : nullptr;
    const JamWalkResult walk = WalkJamHeaders(*area.file, counted, writers, days, extra, texts.get());
    return {walk.count, walk.damaged};
  }
  if (area.format == BaseFormat::kMsg) {
    const MsgWalkResult walk = WalkMessageDirectory(*area.directory, counted, writers, days, extra);
    return {walk.count, walk.damaged};
  }
  const WalkResult walk = WalkSquishData(*area.file, counted, writers, days, extra);
  return {walk.count, walk.damaged};
}

// The pieces of the area list in order, read as far ahead as the read-ahead wants
// to know the coming data files.
class AreaQueue {
 public:
  AreaQueue(TextReader& list, ReadAheadHints* hints) : list_(list), hints_(hints) { list_.SkipByteOrderMark(); }

  bool Next(std::string& piece) {
    const size_t wanted = hints_ == nullptr ? 0 : hints_->areas_wanted();
    // One piece to hand out plus `wanted` to look ahead: with 2 wanted the queue fills to three,
    // and with no read-ahead one piece is read per call.
    while (!list_ended_ && coming_.size() <= wanted) {
      std::string read;
      if (!list_.ReadPiece(read)) {
        list_ended_ = true;
        break;
      }
      if (hints_ != nullptr) {
        // The files OpenAreaFile may open; the read-ahead takes the first that exists.
        const std::string base = AreaBasePath(read);
        hints_->Coming(announced_, {base + ".SQD", base + ".sqd", base + ".JHR", base + ".jhr"});
      }
      // Counts pieces from 0 in list order, blank ones too, so it agrees with the areas_seen - 1
      // given to Walking.
      ++announced_;
      coming_.push_back(std::move(read));
    }
    if (coming_.empty()) return false;
    piece = std::move(coming_.front());
    coming_.pop_front();
    return true;
  }

 private:
  TextReader& list_;
  ReadAheadHints* hints_;
  std::deque<std::string> coming_;
  uint64_t announced_ = 0;
  bool list_ended_ = false;
};

}  // namespace

ScanOutcome ScanAreas(const ScanInput& input, ScanReporter& reporter, WriterList& writers,
                      DayTally& days, ScanCounters& counters) {
  const CountedStamps counted(input.last_run, input.until);
  const int64_t start = input.clock->Seconds();
  std::string piece;
  ScanOutcome outcome = ScanOutcome::kCompleted;
  AreaQueue areas(*input.area_list, input.read_ahead);
  while (areas.Next(piece)) {
    // Raised before the opening so that a failed area uses up its index as well.
    ++counters.areas_seen;
    const OpenedAreaFile area =
        OpenAreaFile(AreaBasePath(piece), input.open_data_file, input.modified_time, input.open_directory);
    const std::string& path = area.path;
    if (!area.opened()) {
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
    // After the opening, whose time is the one written back: reading ahead between
    // areas must not move it.
    if (input.read_ahead != nullptr) input.read_ahead->Walking(counters.areas_seen - 1);
    const AreaWalk walk = WalkArea(area, counted, writers, days, input.extra, input.open_data_file);
    // A damaged area's count goes into the total too.
    counters.message_total += walk.count;
    reporter.AreaCounted(walk.count);
    if (input.extra != nullptr) input.extra->AreaEnded(walk.count, walk.damaged);
    if (walk.damaged) {
      reporter.AreaDamaged(path);
      ++counters.area_errors;
    }
  }
  // Reached after a stop on error as well: it hands over the last, partly filled batch.
  if (input.extra != nullptr) input.extra->ScanEnded();
  const int64_t elapsed = input.clock->Seconds() - start;
  // A clock that stood still or went back gives 1.
  counters.duration = elapsed > 0 ? static_cast<uint64_t>(elapsed) : 1;
  return outcome;
}

}  // namespace vuno::scan
