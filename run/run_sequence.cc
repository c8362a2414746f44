#include "run/run_sequence.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/first_byte_rule.h"
#include "common/format.h"
#include "common/text_reader.h"
#include "platform/background_jobs.h"
#include "platform/console.h"
#include "platform/data_read_ahead.h"
#include "platform/message_directory.h"
#include "platform/file_facts.h"
#include "platform/mapped_file.h"
#include "platform/process_exit.h"
#include "platform/run_lock.h"
#include "platform/worker.h"
#include "reports/shown_writers.h"
#include "run/configuration.h"
#include "run/last_run_writer.h"
#include "run/report_workers.h"
#include "run/scan_reporter.h"
#include "run/web_reports.h"

namespace vuno::run {

namespace {

using platform::InputFile;
using platform::OutputFile;
using platform::WriteStandardError;
using platform::WriteStandardOutput;

constexpr const char* kDefaultConfig = "vuno.cfg";
constexpr const char* kDefaultAreaList = "liste.lst";

void Err(std::string_view format, std::initializer_list<FormatArg> args = {}) {
  WriteStandardError(Format(format, args));
}

void PrintBanner(const RunState& state) {
  const messages::Catalogue& t = state.texts;
  if (state.profile.single_line_banner) {
    Err(t.MsgBannerDos, {messages::kSequentialVersion, messages::kSequentialDate});
  } else {
    WriteStandardError(t.MsgBannerOs2);
    WriteStandardError(t.MsgTrademark);
  }
}

void CreateDayTable(RunState& state) {
  try {
    state.days = std::make_unique<scan::DayTally>(state.profile.day_tally_base_year);
  } catch (const std::bad_alloc&) {
    WriteStandardError(state.texts.MsgNoMemory);
    platform::EndProcess(ExitCode::kNoMemory);
  }
}

// "--help", "-h" and "--version" answer and end the run before anything is printed,
// read, written or locked; the first of them on the line decides. An answer that
// cannot be written (a full disk, a closed pipe) ends with 1, so a script sees it.
void AnswerInformationSwitches(const RunState& state, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    bool written;
    if (arg == "--help" || arg == "-h") {
      const std::string_view name = state.program_name;
      written = WriteStandardOutput(Format(state.texts.MsgUsageLine, {name}));
      written = WriteStandardOutput(Format(state.texts.MsgUsage, {name, name})) && written;
      if (state.profile.reads_posting_keys) written = WriteStandardOutput(state.texts.MsgUsagePosting) && written;
      written = WriteStandardOutput(state.texts.MsgUsageEnd) && written;
    } else if (arg == "--version") {
      written = WriteStandardOutput(std::string(state.program_name) + " " + std::string(state.version) + "\n");
    } else {
      continue;
    }
    platform::EndProcess(written ? ExitCode::kCompleted : ExitCode::kInformationNotWritten);
  }
}

// Two runs on one board would count the same messages and post the ranking twice:
// the second waits a while for the first, then ends with a code that says "later".
void LockTheBoard(const RunState& state) {
  if (platform::LockWorkingDirectory(state.lock_patience) != platform::RunLock::kBusy) return;
  WriteStandardError(state.texts.MsgAnotherRun);
  platform::EndProcess(ExitCode::kAnotherRunWorking);
}

// The switches of a chosen period and of the web reports' files are examined before
// the banner: one that cannot stand ends the run with the usage line and the reason,
// before anything is read or written.
void TakePeriodSwitches(RunState& state, int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  PeriodSwitchesRead read = ReadPeriodSwitches(args, state.clock);
  if (!read.problem) {
    state.switches = std::move(read.switches);
    return;
  }
  const messages::Catalogue& t = state.texts;
  const SwitchProblem& problem = *read.problem;
  const std::string_view name = state.program_name;
  std::string reason;
  switch (problem.fault) {
    case SwitchFault::kTwice:
      reason = Format(t.MsgSwitchTwice, {name, problem.switch_name});
      break;
    case SwitchFault::kNoValue:
      reason = Format(t.MsgSwitchNoValue, {name, problem.switch_name});
      break;
    case SwitchFault::kBadTime:
      reason = Format(t.MsgSwitchBadTime, {name, problem.switch_name, problem.value});
      break;
    case SwitchFault::kBadDays:
      reason = Format(t.MsgSwitchBadDays, {name, problem.switch_name, problem.value});
      break;
    case SwitchFault::kSinceAndDays:
      reason = Format(t.MsgSwitchSinceAndDays, {name});
      break;
    case SwitchFault::kUntilNotLater:
      reason = Format(t.MsgSwitchUntilNotLater, {name});
      break;
  }
  WriteStandardError(Format(t.MsgUsageLine, {name}) + reason);
  platform::EndProcess(ExitCode::kBadSwitch);
}

// Switches are "-c" and "-l" followed by a file name, attached or as the next
// argument (when that does not begin with "-"), examined from the last argument to
// the first, so the first occurrence on the line decides.
void ExamineSwitches(RunState& state, int argc, char** argv) {
  for (int i = argc - 1; i >= 1; --i) {
    const std::string_view arg(argv[i]);
    if (arg.size() < 2 || arg[0] != '-' || (arg[1] != 'c' && arg[1] != 'l')) continue;
    std::string name(arg.substr(2));
    if (name.empty() && i + 1 < argc && argv[i + 1][0] != '-') name = argv[i + 1];
    // A FIFO read before its script has opened it would read as an empty list, and the
    // run would store a time that skips the period.
    std::unique_ptr<InputFile> file =
        InputFile::Open(name, arg[1] == 'l' ? InputFile::Kind::kFedByWriter : InputFile::Kind::kAny);
    if (!file) {
      Err(state.texts.MsgOpenFailed, {name});
      WriteStandardError(arg[1] == 'c' ? state.texts.MsgTryConfig : state.texts.MsgTryAreaList);
    }
    if (arg[1] == 'c') {
      state.config = std::move(file);
      state.config_from_switch = state.config != nullptr;
    } else {
      state.area_list = std::move(file);
    }
  }
}

void OpenAreaList(RunState& state) {
  if (!state.area_list) state.area_list = InputFile::Open(kDefaultAreaList, InputFile::Kind::kFedByWriter);
  if (!state.area_list) {
    WriteStandardError(state.texts.MsgNoAreaList);
    platform::EndProcess(ExitCode::kNoAreaList);
  }
}

void ReadSettings(RunState& state) {
  // A run of a chosen period stores nothing: vuno.cfg is read as a -c file is.
  if (!state.config && !state.switches.ChoosesPeriod()) {
    state.config = InputFile::Open(kDefaultConfig, InputFile::Kind::kAny, InputFile::Access::kReadWrite);
  }
  // A read-only configuration still holds the sysop's settings; only the write-back
  // is lost, and that is reported when it is due.
  if (!state.config) state.config = InputFile::Open(kDefaultConfig);
  if (!state.config) {
    WriteStandardError(state.texts.MsgNoConfig);
    WriteStandardError(state.texts.MsgWithoutConfig);
    return;
  }
  TextReader reader(*state.config);
  ReadConfiguration(reader, state.profile, state.settings);
}

// The web reports' switches name the files whatever the configuration says.
void TakeWebReportSwitches(RunState& state) {
  if (state.switches.html_file) state.settings.HtmlFile = state.switches.html_file;
  if (state.switches.json_file) state.settings.JsonFile = state.switches.json_file;
}

void PrintNotice(const RunState& state) {
  const messages::Catalogue& t = state.texts;
  for (std::string_view line : {t.MsgNotice1, t.MsgNotice2, t.MsgNotice3, t.MsgNotice4, t.MsgNoticeEnd}) {
    WriteStandardError(line);
  }
}

void OpenLog(RunState& state) {
  state.log = OutputFile::Open(state.settings.LogFile, OutputFile::Mode::kAppend);
  if (!state.log) {
    Err(state.texts.MsgNoLog, {state.settings.LogFile});
    platform::EndProcess(ExitCode::kOutputOpenFailed);
  }
  const LocalTime now = state.clock.Now();
  state.log->Write(Format(state.texts.MsgLogStart, {AscTimeText(now)}));
  state.write_back_time = now;
}

std::unique_ptr<OutputFile> CreateReport(const char* name, std::string_view failure_text) {
  std::unique_ptr<OutputFile> file = OutputFile::Open(name, OutputFile::Mode::kCreate);
  if (!file) {
    WriteStandardError(failure_text);
    platform::EndProcess(ExitCode::kOutputOpenFailed);
  }
  return file;
}

// The places of the ranking the previous run wrote, for the web reports to show how
// they moved: read before USER.LST is made anew. A file that is missing or cannot be
// read leaves every place without a previous one, with no word.
void ReadPreviousRanking(RunState& state) {
  if (!WebReportsWanted(state.settings)) return;
  const std::unique_ptr<InputFile> file = InputFile::Open("user.lst", InputFile::Kind::kRegularOnly);
  if (file) state.previous_ranking = reports::PreviousRanking::Read(*file);
}

void Scan(RunState& state) {
  const Settings& s = state.settings;
  const PeriodSwitches& period = state.switches;
  state.last_run = period.since ? period.since->stamp
                                : PackLastRun(s.LastDay, s.LastMon, s.LastYea, s.LastHou, s.LastMin, s.LastSec);
  TextReader list(*state.area_list);
  ScanReporterForRun reporter(state);
  state.writers.UseFirstByteRule(FirstByteRule(s.CharsetGiven ? std::optional(s.Charset) : std::nullopt));
  if (s.MergeNameCase) state.name_case.emplace(s.Charset);
  if (WebReportsWanted(s)) {
    // The areas' busiest writers are picked on the counting thread, without the names
    // NoDispUser hides, by the rule of every list.
    struct Hidden {
      reports::LocalRoster no_roster;
      reports::ShownWriters shown;
      Hidden(const Settings& s, const NameCase* name_case) : shown(no_roster, s.HiddenNames, name_case) {}
    };
    auto hidden = std::make_shared<Hidden>(s, state.name_case ? &*state.name_case : nullptr);
    state.extra = std::make_unique<scan::ExtraTally>(
        std::make_unique<platform::BackgroundJobs>(),
        [hidden](std::string_view name) { return hidden->shown.IsHidden(name); });
    state.extra->UseFirstByteRule(FirstByteRule(s.CharsetGiven ? std::optional(s.Charset) : std::nullopt));
    if (state.name_case) state.extra->UseNameCase(&*state.name_case);
    state.extra->UseWriterList(&state.writers);
  }
  platform::DataReadAhead read_ahead;
  const scan::ScanInput input{
      .area_list = &list,
      .last_run = state.last_run,
      .until = period.until ? period.until->stamp : CountedStamps::kLastStamp,
      .stop_on_error = s.StopOnError,
      .open_data_file = platform::MappedFile::Open,
      .clock = &state.clock,
      .modified_time = platform::PlainFileModifiedTime,
      .extra = state.extra.get(),
      // Looking ahead in a list fed through a pipe would wait for lines still to come.
      .read_ahead = state.area_list->regular() ? &read_ahead : nullptr,
      .open_directory = [](const std::string& path) { return platform::OpenMessageDirectory(path); },
  };
  if (scan::ScanAreas(input, reporter, state.writers, *state.days, state.counters) ==
      scan::ScanOutcome::kStoppedOnError) {
    state.log->Write(state.texts.MsgStopLog);
    platform::EndProcess(ExitCode::kAreaOpenFailedStop);
  }
}

void PrintBeep(const RunState& state) {
  Err(state.texts.MsgBeep, {state.settings.NoTone ? ' ' : '\a'});
}

void WriteSummary(RunState& state) {
  const messages::Catalogue& t = state.texts;
  const scan::ScanCounters& c = state.counters;
  const LocalTime now = state.clock.Now();
  state.log->Write(Format(t.MsgEndTime, {now.hour, now.minute, now.second}));
  state.log->Write(Format(t.MsgEndScan, {static_cast<int64_t>(c.areas_seen), c.message_total}));
  state.log->Write(Format(t.MsgEndSeconds, {static_cast<int64_t>(c.duration)}));
  state.log->Write(Format(t.MsgEndRate, {c.message_total / static_cast<int64_t>(c.duration)}));
  PrintBeep(state);
  if (c.area_errors != 0) {
    WriteStandardError(t.MsgErrorsConsole);
    state.log->Write(t.MsgErrorsLog);
  }
}

[[noreturn]] void EndWithWriteFailure(RunState& state, const std::string& name, bool log_too) {
  Err(state.texts.MsgWriteFailed, {name});
  if (log_too) state.log->Write(Format(state.texts.MsgWriteFailed, {name}));
  platform::EndProcess(ExitCode::kOutputOpenFailed);
}

// Every report and the log so far written, flushed and closed without error; else the
// one whose write failed first (on a full disk, the one that met it) ends the run
// before the last-run time is stored, so the next run counts these messages again.
void EnsureReportsWritten(RunState& state) {
  struct Failed {
    uint64_t order;
    std::string name;
    bool log_too;
  };
  std::vector<Failed> failed;
  if (!state.user_list->Close()) failed.push_back({state.user_list->failure_order(), "user.lst", true});
  if (state.bulletin_failed) failed.push_back({state.bulletin_failure_order, state.bulletin_path, true});
  if (!state.msg_list->Close()) failed.push_back({state.msg_list->failure_order(), "msg.lst", true});
  if (!state.log->Flush()) failed.push_back({state.log->failure_order(), state.settings.LogFile, false});
  if (failed.empty()) return;
  const Failed& first = *std::min_element(failed.begin(), failed.end(),
                                          [](const Failed& a, const Failed& b) { return a.order < b.order; });
  EndWithWriteFailure(state, first.name, first.log_too);
}

// Stores the time of this run; false when SetAuto wanted it stored and it was not
// (the texts are printed and logged), so the run must not post its ranking.
bool StoreLastRun(RunState& state) {
  const bool wanted = state.settings.SetAuto && state.config && !state.config_from_switch;
  if (!wanted || state.switches.ChoosesPeriod()) return true;
  if (WriteLastRun(*state.config, kDefaultConfig, state.settings, state.profile, state.texts,
                   state.write_back_time)) {
    return true;
  }
  WriteStandardError(Format(state.texts.MsgWriteFailed, {"VUNO.CFG"}));
  LogTimed(state, state.texts.MsgWriteFailedLog, "VUNO.CFG");
  return false;
}

// A chosen period's ranking is no regular one and is not posted into the echo.
bool PostingWanted(const RunState& state) {
  return state.posting != nullptr && !state.settings.EchoArea.empty() && !state.switches.ChoosesPeriod();
}

// A ranking posted for a period whose end was not stored would be posted again,
// grown, by every following run; the next run that can store its time posts it.
void HoldBackThePost(RunState& state) {
  WriteStandardError(state.texts.MsgNothingPosted);
  LogTimed(state, state.texts.MsgNothingPostedLog);
}

void CloseFiles(RunState& state) {
  state.config.reset();
  state.area_list.reset();
  if (!state.log->Close()) EndWithWriteFailure(state, state.settings.LogFile, false);
  OutputFile::CloseAll();
}

// The texts of the run, for the end of a run that finds no memory; the catalogue lives
// as long as the process.
const messages::Catalogue* no_memory_texts = nullptr;

void EndWithoutMemory() {
  WriteStandardError(no_memory_texts->MsgNoMemory);
  platform::EndProcess(ExitCode::kNoMemory);
}

[[noreturn]] void Run(RunState& state, int argc, char** argv) {
  const messages::Catalogue& t = state.texts;

  AnswerInformationSwitches(state, argc, argv);
  TakePeriodSwitches(state, argc, argv);
  PrintBanner(state);
  LockTheBoard(state);
  if (state.profile.day_table_before_switches) CreateDayTable(state);
  ExamineSwitches(state, argc, argv);
  if (!state.days) CreateDayTable(state);
  OpenAreaList(state);
  ReadSettings(state);
  TakeWebReportSwitches(state);
  PrintNotice(state);
  OpenLog(state);

  platform::Worker roster = platform::Worker::Start([&] { ReadLocalRosterJob(state); }, kWorkerStackBytes);
  ReadPreviousRanking(state);
  state.msg_list = CreateReport("msg.lst", t.MsgNoMsgList);
  state.user_list = CreateReport("user.lst", t.MsgNoUserList);

  Scan(state);

  roster.Join();  // the sort leaves out who the ranking does not show
  platform::Worker sort = platform::Worker::Start([&] { SortWritersJob(state); }, kWorkerStackBytes);
  std::optional<platform::Worker> web_figures;
  if (state.extra) {
    web_figures.emplace(platform::Worker::Start([&] { GatherWebScanFigures(state); }, kWorkerStackBytes));
  }
  sort.Join();
  if (state.profile.write_back_time_from_sort) state.write_back_time = state.sort_time;

  LogTimed(state, t.MsgWritingUsers);
  platform::Worker ranking = platform::Worker::Start([&] { WriteRankingJob(state); }, kWorkerStackBytes);
  WriteStandardOutput(Format(t.MsgTotal, {state.counters.message_total}));
  PrintBeep(state);
  LogTimed(state, t.MsgWritingMsgs);
  platform::Worker statistics =
      platform::Worker::Start([&] { WriteMessageStatisticsJob(state); }, kWorkerStackBytes);
  // The web reports' figures take longer than the sort; the ranking and the statistics
  // need not wait for them.
  std::optional<platform::Worker> web_scan;
  std::optional<platform::Worker> web;
  if (web_figures) {
    web_figures->Join();
    web_scan.emplace(platform::Worker::Start([&] { BuildWebScanParts(state); }, kWorkerStackBytes));
    web.emplace(platform::Worker::Start([&] { PrepareWebReports(state); }, kWorkerStackBytes));
  }
  ranking.Join();
  statistics.Join();
  if (web_scan) web_scan->Join();
  if (web) web->Join();

  EnsureReportsWritten(state);
  if (state.extra) WriteWebReports(state);
  const bool time_stored = StoreLastRun(state);
  if (!time_stored && PostingWanted(state)) HoldBackThePost(state);
  WriteSummary(state);
  CloseFiles(state);
  if (time_stored && PostingWanted(state)) state.posting(state);
  platform::EndProcess(ExitCode::kCompleted);
}

}  // namespace

void RunProgram(int argc, char** argv, const ProgramParts& parts) {
  platform::SecureStandardStreams();
  platform::KeepWriteFailuresAsErrors();
  no_memory_texts = &parts.texts;
  platform::SetOutOfMemoryEnd(&EndWithoutMemory);
  // A tally that cannot grow (or any other want of memory past the day table) ends
  // the run with the text of the day table's, its files flushed and closed, and
  // without the write-back, so the next run counts the same messages again.
  try {
    RunState state(parts);
    Run(state, argc, argv);
  } catch (const std::bad_alloc&) {
    platform::EndForWantOfMemory();
  }
}

void LogTimed(RunState& state, std::string_view format, std::string_view text) {
  const LocalTime now = state.clock.Now();
  state.log->Write(Format(format, {now.hour, now.minute, now.second, text}));
}

}  // namespace vuno::run
