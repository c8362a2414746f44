// WebReportData: everything the HTML page and the JSON document show, gathered once
// from the run's tallies after the ranking is sorted. Every text is UTF-8 already
// converted from the board's code page; the writers only escape it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/local_time.h"
#include "common/packed_stamp.h"
#include "common/name_case.h"
#include "reports/charset.h"
#include "reports/local_roster.h"
#include "reports/previous_ranking.h"
#include "scan/area_scan.h"
#include "scan/day_tally.h"
#include "scan/extra_tally.h"
#include "scan/writer_list.h"

namespace vuno::reports {

inline constexpr size_t kTopWriters = 50;
inline constexpr size_t kTopEntries = 20;
// Writers with fewer newer messages are no quoters: a share of few lines says little.
inline constexpr uint64_t kQuoterMessages = 5;

struct RankedLine {
  uint64_t rank;
  std::string name;  // as USER.LST shows it, then converted
  uint64_t messages;
  std::optional<uint64_t> previous_rank = std::nullopt;  // its place in the previous run's USER.LST
};

struct WriterLine {
  std::string name;
  uint64_t messages;
  bool local;
  uint64_t lines = 0;   // written lines of the newer messages
  uint64_t quoted = 0;  // of those, quoted
};

struct QuoterLine {
  std::string name;
  uint64_t messages;
  uint64_t lines;
  uint64_t quoted;
  uint64_t share_tenths;  // quoted of lines in tenths of a per cent, rounded
};

struct NetLine {
  uint16_t zone;
  uint16_t net;
  uint64_t messages;
};

struct ZoneLine {
  uint16_t zone;
  uint64_t messages;
};

struct CountedText {
  std::string text;
  uint64_t count;
};

struct AreaLine {
  std::string path;
  scan::AreaFormat format;
  scan::AreaStatus status;
  int64_t messages;
  uint64_t newer;
  std::vector<CountedText> writers = {};  // the busiest writers here
};

struct DayLine {
  int year;   // e.g. 1995
  int month;  // 1 to 12
  int day;    // 1 to 31; 0 in the list of months
  uint64_t messages;
};

struct WebReportData {
  std::string program;
  std::string version;
  std::string board;
  // "YYYY-MM-DDTHH:MM:SS"; none when the last-run stamp names no day and time of the
  // calendar.
  std::optional<std::string> period_from;
  std::string period_to;
  uint64_t areas = 0;
  int64_t messages = 0;
  uint64_t newer = 0;
  uint64_t writers = 0;
  uint64_t area_errors = 0;
  uint64_t undated = 0;  // newer messages whose stamp names no day and time of the calendar
  std::vector<RankedLine> ranking;
  bool previous_ranking_known = false;  // the previous run's USER.LST held a ranking
  std::vector<WriterLine> top_writers;
  std::vector<AreaLine> area_lines;
  // The days and months of the day table whose newer messages carry calendar stamps.
  std::vector<DayLine> days;
  std::vector<DayLine> months;
  std::array<uint64_t, 24> hours{};
  std::array<uint64_t, 7> weekdays{};
  std::vector<CountedText> receivers;
  std::vector<CountedText> subjects;
  std::vector<CountedText> text_bytes;
  std::vector<QuoterLine> quoters;
  std::vector<CountedText> programs;
  std::vector<NetLine> networks;
  std::vector<ZoneLine> zones;
};

struct WebReportInputs {
  std::string_view program;
  std::string_view version;
  std::string_view board;  // bytes in the board's code page
  Charset charset = Charset::kCp437;
  std::span<const scan::WriterEntry> writers;  // in ranking order
  const LocalRoster* roster;
  const std::vector<std::string>* hidden_names;
  const NameCase* name_case = nullptr;  // names compared without letter case, as the ranking does
  int64_t best_count;
  const scan::DayTally* days;
  const scan::ExtraTally* extra;
  scan::ScanCounters counters;
  PackedStamp last_run;
  LocalTime write_back_time;
  std::optional<LocalTime> until = std::nullopt;  // the chosen end of the period, else the write-back time
  const PreviousRanking* previous_ranking = nullptr;  // none: no place had a previous one
};

[[nodiscard]] WebReportData GatherWebReportData(const WebReportInputs& inputs);

// The same in two steps, so the first can run while the writers are being sorted:
// every figure of the scan but those of the writers (`writers`, `best_count` and
// `write_back_time` are not looked at), then those.
[[nodiscard]] WebReportData GatherScanFigures(const WebReportInputs& inputs);
void AddWriterFigures(const WebReportInputs& inputs, WebReportData& data);

// "zone:net".
std::string NetLineText(const NetLine& line);

// "YYYY-MM-DD", or "YYYY-MM" for a line of the list of months.
std::string DayLineText(const DayLine& line);

// A stamp's fields as "YYYY-MM-DDTHH:MM:SS", the seconds doubled as a DOS time stores them.
std::string StampText(PackedStamp stamp);
std::string LocalTimeText(const LocalTime& time);

}  // namespace vuno::reports
