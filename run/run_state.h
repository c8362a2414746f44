// The state of one run, created by the run sequence and shared with the workers.
// Each field has one writer at a time, as the comments say; the order of the run
// (worker starts and joins) keeps every other reader away while it is written.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "common/local_time.h"
#include "common/name_case.h"
#include "common/packed_stamp.h"
#include "messages/catalogue.h"
#include "platform/input_file.h"
#include "platform/output_file.h"
#include "reports/html_report.h"
#include "reports/json_report.h"
#include "reports/local_roster.h"
#include "reports/previous_ranking.h"
#include "reports/web_report_data.h"
#include "run/build_profile.h"
#include "run/period_switches.h"
#include "run/settings.h"
#include "scan/area_scan.h"
#include "scan/day_tally.h"
#include "scan/extra_tally.h"
#include "scan/writer_list.h"

namespace vuno::run {

// The posting step of a program; null in the single-tasking programs.
struct RunState;
using PostingStep = void (*)(RunState& state);

struct ProgramParts {
  const messages::Catalogue& texts;
  const BuildProfile& profile;
  PostingStep posting;
  Clock& clock;
  std::string_view program_name;  // "vuno-dos-de"
  std::string_view version;       // the release, as the package carries it
  std::chrono::milliseconds lock_patience;  // the wait for another run on the board
};

struct RunState {
  explicit RunState(const ProgramParts& parts)
      : texts(parts.texts),
        profile(parts.profile),
        posting(parts.posting),
        clock(parts.clock),
        program_name(parts.program_name),
        version(parts.version),
        lock_patience(parts.lock_patience) {}

  const messages::Catalogue& texts;
  const BuildProfile& profile;
  PostingStep posting;
  Clock& clock;
  std::string_view program_name;
  std::string_view version;
  std::chrono::milliseconds lock_patience;

  PeriodSwitches switches;                      // the command line, then read-only
  Settings settings;                            // ReadConfiguration, then read-only
  std::unique_ptr<platform::InputFile> area_list;
  std::unique_ptr<platform::InputFile> config;  // writable only when it is vuno.cfg
  bool config_from_switch = false;              // named by -c: never written back
  std::unique_ptr<platform::OutputFile> log;    // written by every thread, whole lines
  std::unique_ptr<platform::OutputFile> msg_list;
  std::unique_ptr<platform::OutputFile> user_list;
  std::unique_ptr<scan::DayTally> days;         // the scan, then the statistics writer
  std::optional<NameCase> name_case;            // with MergeNameCase; before the scan, then read-only
  scan::WriterList writers;                     // the scan, then the sort, then the ranking
  reports::LocalRoster roster;                  // the roster reader, then the ranking
  reports::PreviousRanking previous_ranking;    // before USER.LST is made anew, only for
                                                //   the web reports
  std::vector<scan::WriterEntry> shown_writers; // the sort, without the web reports: the
                                                //   ranking's writers alone, sorted
  scan::ScanCounters counters;                  // the scan
  std::unique_ptr<scan::ExtraTally> extra;      // the scan, only for the web reports
  reports::WebReportData web_data;              // the web reports' jobs: their figures
  reports::HtmlScanSections web_scan_page;      // the web reports' jobs: the parts of
  std::string web_scan_document;                //   the page and of the document that
  reports::HtmlWriterSections web_writer_page;  //   show the scan's figures, and those
  reports::JsonWriterFields web_writer_document;  // that show the writers'
  PackedStamp last_run = 0;
  LocalTime write_back_time;                    // main thread only
  LocalTime sort_time;                          // the sort worker
  std::string bulletin_path;                    // the ranking writer: the bulletin written
  bool bulletin_failed = false;                 // the ranking writer: a write of it failed
  uint64_t bulletin_failure_order = 0;          // and when (OutputFile::failure_order)
};

// Writes a log line of the form " %02d:%02d:%02d ..." with the current local time.
void LogTimed(RunState& state, std::string_view format, std::string_view text = {});

}  // namespace vuno::run
