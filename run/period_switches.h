// The switches of a report of a chosen period (--since, --days, --until) and of the
// web reports' files (--html, --json), read from the command line before anything
// else happens. A value follows its switch after "=" or as the next argument, unless
// that begins with "-"; each switch may stand once.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/local_time.h"
#include "common/packed_stamp.h"

namespace vuno::run {

// A moment of the command line: as given, and packed as the last-run stamp is.
struct ChosenTime {
  LocalTime time;
  PackedStamp stamp = 0;
};

struct PeriodSwitches {
  std::optional<ChosenTime> since;  // --since, or --days counted back from the run's start
  std::optional<ChosenTime> until;
  std::optional<std::string> html_file;
  std::optional<std::string> json_file;

  // A chosen period is counted beside the regular runs: its run stores no time and
  // posts nothing.
  bool ChoosesPeriod() const { return since.has_value() || until.has_value(); }
};

enum class SwitchFault {
  kTwice,          // the switch stood before
  kNoValue,        // nothing follows it, or an empty value
  kBadTime,        // no date and time of the accepted forms and range
  kBadDays,        // no whole number from 1 to kMostDays
  kSinceAndDays,   // both name the start
  kUntilNotLater,  // the period's end is not after its start
};

struct SwitchProblem {
  SwitchFault fault;
  std::string switch_name;  // "--since"
  std::string value;        // as given, for kBadTime and kBadDays
};

struct PeriodSwitchesRead {
  PeriodSwitches switches;
  std::optional<SwitchProblem> problem;  // the first met, left to right
};

inline constexpr int kMostDays = 36500;

// `args` without the program's name. `clock` gives the run's start for --days.
[[nodiscard]] PeriodSwitchesRead ReadPeriodSwitches(std::span<const std::string_view> args, Clock& clock);

// "YYYY-MM-DD", "YYYY-MM-DDTHH:MM" or "YYYY-MM-DDTHH:MM:SS", a real calendar day from
// 1980-01-01 to 2107-12-31 and a time of 00:00:00 to 23:59:59; a date alone stands
// for its first second, or with `end_of_day` for its last.
[[nodiscard]] std::optional<LocalTime> ParseWhen(std::string_view text, bool end_of_day);

}  // namespace vuno::run
