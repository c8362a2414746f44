// ExtraTally: the figures that only the HTML and JSON reports show, gathered by the
// scan when one of them is asked for: every area of the list, and for the newer
// messages their hour and weekday of arrival, receivers and subjects. (Their text
// bytes are summed per writer by WriterList::Tally, in the cache line the writer's
// count already takes.) Any walk feeds it the same way, whatever the base format.
// Filled by the scan on the main thread, read-only afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/packed_stamp.h"
#include "scan/name_hash.h"
#include "scan/text_tally.h"

namespace vuno::scan {

inline constexpr size_t kReceiverBytes = 36;
inline constexpr size_t kSubjectBytes = 72;

enum class AreaFormat { kNone, kSquish, kJam };
enum class AreaStatus { kOk, kMissing, kDamaged };

struct AreaFigures {
  std::string path;      // as printed, or the data-file path that failed to open
  AreaFormat format = AreaFormat::kNone;
  AreaStatus status = AreaStatus::kOk;
  int64_t messages = 0;  // the count the scan printed for it
  uint64_t newer = 0;    // messages counted as newer than the last run
};

// One message newer than the last run, as a walk hands it over. The texts are the
// header fields as stored; the tally cuts them at their first NUL.
struct NewerMessage {
  PackedStamp arrived;
  std::string_view to;
  std::string_view subject;
};

class ExtraTally {
 public:
  ExtraTally();

  // The scan, per entry of the area list: one that could not be opened, or one begun
  // and then ended with the count it printed.
  void AreaFailed(const std::string& data_path);
  void AreaBegun(const std::string& data_path);
  void AreaEnded(int64_t header_count, bool damaged);

  // The walks, for every newer message of the area begun last. Its receiver and
  // subject are counted in the area's own small tables first and join the board's
  // at AreaEnded: an area's messages share few receivers and subjects, so most
  // lookups stay in a table that fits a cache.
  void Count(const NewerMessage& message);

  const std::vector<AreaFigures>& areas() const { return areas_; }
  // Hour 0 first; messages whose stamp holds no hour from 0 to 23 are left out.
  const std::array<uint64_t, 24>& hours() const { return hours_; }
  // Monday first; messages whose stamp holds no calendar date are left out.
  const std::array<uint64_t, 7>& weekdays() const { return weekdays_; }
  const TextTally<kReceiverBytes>& receivers() const { return receivers_; }
  const TextTally<kSubjectBytes>& subjects() const { return subjects_; }

 private:
  void MergeArea();

  std::vector<AreaFigures> areas_;
  std::array<uint64_t, 24> hours_{};
  std::array<uint64_t, 7> weekdays_{};
  uint64_t seed_ = RunHashSeed();  // one for all four tables, declared before them
  TextTally<kReceiverBytes> receivers_;
  TextTally<kSubjectBytes> subjects_;
  TextTally<kReceiverBytes> area_receivers_;
  TextTally<kSubjectBytes> area_subjects_;
  uint32_t last_date_ = 0;  // most messages in a row arrive on one day
  int last_weekday_ = -1;
};

// The subject with its leading reply marks ("Re:", "Re^2:", "Re[3]:", in any letter
// case) and the blanks around them removed, so a thread counts as one subject.
std::string_view NormaliseSubject(std::string_view subject);

// The weekday of a date, 0 for Monday; -1 when there is no such day.
int Weekday(int year, int month, int day);

}  // namespace vuno::scan
