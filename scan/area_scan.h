// The area scan: every entry of the area list is walked as a Squish data file, a JAM
// header file or a *.MSG directory, and each area is reported through a ScanReporter, which owns the texts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/byte_source.h"
#include "common/local_time.h"
#include "common/packed_stamp.h"
#include "common/read_ahead_hints.h"
#include "common/text_reader.h"
#include "scan/area_files.h"
#include "scan/day_tally.h"
#include "scan/extra_tally.h"
#include "scan/writer_list.h"

namespace vuno::scan {

struct ScanCounters {
  uint64_t areas_seen = 0;     // every entry read from the list
  int64_t message_total = 0;   // sum of the header counts of the opened areas
  uint64_t area_errors = 0;    // areas that could not be opened or were damaged
  uint64_t duration = 1;       // whole seconds, never 0
};

class ScanReporter {
 public:
  virtual ~ScanReporter() = default;
  virtual void AreaOpened(const std::string& data_path) = 0;
  virtual void AreaCounted(int64_t header_count) = 0;
  virtual void AreaDamaged(const std::string& data_path) = 0;
  virtual void AreaFailed(const std::string& data_path) = 0;
};

enum class ScanOutcome { kCompleted, kStoppedOnError };

struct ScanInput {
  TextReader* area_list;
  PackedStamp last_run;
  PackedStamp until = CountedStamps::kLastStamp;  // the last arrival stamp counted
  bool stop_on_error;
  DataFileOpener open_data_file;
  Clock* clock;  // for the duration
  ModifiedTimeReader modified_time = {};  // without it the upper-case spelling comes first
  ExtraTally* extra = nullptr;  // gathered only for the HTML and JSON reports
  ReadAheadHints* read_ahead = nullptr;  // told of the coming areas; may be null
  MessageDirectoryOpener open_directory = {};  // without it no *.MSG area is looked for
};

// Scans every area; stops at the first area that cannot be opened when
// `stop_on_error` is set. The area list is read ahead of the walk only as far as
// the read-ahead wants to hear of; the areas are opened, walked and reported one
// after the other in list order all the same.
[[nodiscard]] ScanOutcome ScanAreas(const ScanInput& input, ScanReporter& reporter,
                                    WriterList& writers, DayTally& days, ScanCounters& counters);

}  // namespace vuno::scan
