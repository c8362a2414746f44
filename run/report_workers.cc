#include "run/report_workers.h"

#include "common/format.h"
#include "platform/console.h"
#include "platform/process_exit.h"
#include "platform/worker.h"
#include "reports/message_statistics.h"
#include "reports/ranking_sort.h"
#include "reports/ranking_writer.h"
#include "reports/shown_writers.h"
#include "scan/case_merge.h"

namespace vuno::run {

using platform::WriteStandardError;

void ReadLocalRosterJob(RunState& state) {
  LogTimed(state, state.texts.MsgReadingRoster);
  const std::string path = state.settings.MaxUser + "user.bbs";
  // Only a plain file ends: a FIFO, a device such as /dev/zero or a folder named as
  // the user file would hang the run or fill its memory.
  std::unique_ptr<platform::InputFile> file = platform::InputFile::Open(path, platform::InputFile::Kind::kRegularOnly);
  if (!file) {
    LogTimed(state, state.texts.MsgRosterFailedLog, path);
    WriteStandardError(Format(state.texts.MsgOpenFailed, {path}));
    WriteStandardError(state.texts.MsgNoRoster);
    return;
  }
  state.roster = reports::ReadLocalRoster(*file);
}

void SortWritersJob(RunState& state) {
  const LocalTime now = state.clock.Now();
  state.log->Write(Format(state.texts.MsgSorting, {now.hour, now.minute, now.second}));
  state.sort_time = now;
  platform::CriticalSection section;
  const NameCase* name_case = state.name_case ? &*state.name_case : nullptr;
  // Spellings are merged over the distinct writers, before anything is picked or sorted.
  if (name_case != nullptr) scan::MergeNameCase(state.writers.mutable_entries(), *name_case);
  // The web reports show writers who are no users of the board too, in ranking order.
  // The ranking alone needs only those it shows, and on a board whose areas many
  // other systems write to they are few: the others are neither copied nor sorted.
  if (state.extra) {
    reports::SortWriters(state.writers.mutable_entries());
    return;
  }
  const reports::ShownWriters shown(state.roster, state.settings.HiddenNames, name_case);
  const auto is_shown = [&](std::string_view name) { return shown.IsShown(name); };
  if (name_case != nullptr) {
    for (const scan::WriterEntry& writer : state.writers.entries()) {
      if (is_shown(writer.Name())) state.shown_writers.push_back(writer);
    }
  } else {
    state.shown_writers = state.writers.Select(is_shown);
  }
  reports::SortWriters(state.shown_writers);
}

void WriteRankingJob(RunState& state) {
  const Settings& s = state.settings;
  reports::RankingOptions options;
  options.BestCount = s.BestCount;
  options.MecFileGiven = s.MecFileGiven;
  options.MecFile = s.MecFile;
  options.MecBestCount = s.MecBestCount;
  options.name_case = state.name_case ? &*state.name_case : nullptr;
  const reports::RankingResult result =
      reports::WriteRanking(state.extra ? state.writers.entries() : state.shown_writers, state.roster,
                            s.HiddenNames, options, state.texts,
                            *state.user_list, state.clock);
  if (result.status == reports::RankingResult::Status::kBulletinNotCreated) {
    WriteStandardError(Format(state.texts.MsgNoBulletin, {result.bulletin_path}));
    platform::EndProcess(ExitCode::kOutputOpenFailed);
  }
  // A failed write is reported by the run sequence, which checks every report in turn.
  state.bulletin_path = result.bulletin_path;
  state.bulletin_failed = result.status == reports::RankingResult::Status::kBulletinNotWritten;
  state.bulletin_failure_order = result.bulletin_failure_order;
}

void WriteMessageStatisticsJob(RunState& state) {
  reports::WriteMessageStatistics(*state.days, state.texts, *state.msg_list);
}

}  // namespace vuno::run
