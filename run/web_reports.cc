#include "run/web_reports.h"

#include <optional>

#include "common/format.h"
#include "platform/console.h"
#include "platform/published_file.h"
#include "platform/worker.h"
#include "reports/html_report.h"
#include "reports/json_report.h"
#include "reports/web_report_data.h"
#include "run/report_workers.h"

namespace vuno::run {

namespace {

std::string BoardName(const Settings& s) {
  if (s.BoardName) return *s.BoardName;
  if (s.AddressGiven && !s.Address.empty()) return s.Address;
  return "vuno";
}

void Publish(RunState& state, const std::string& path, std::string_view content) {
  if (platform::PublishFile(path, content)) return;
  platform::WriteStandardError(Format(state.texts.MsgNoWebReport, {path}));
  state.log->Write(Format(state.texts.MsgNoWebReportLog, {path}));
}

}  // namespace

bool WebReportsWanted(const Settings& settings) {
  return settings.HtmlFile.has_value() || settings.JsonFile.has_value();
}

namespace {

// The writers only once they are sorted: the sort rebuilds the list in place.
reports::WebReportInputs Inputs(const RunState& state, const std::string& board, bool sorted) {
  const Settings& s = state.settings;
  return {
      .program = state.program_name,
      .version = state.version,
      .board = board,
      .charset = s.Charset,
      .writers = sorted ? state.writers.entries() : std::span<const scan::WriterEntry>(),
      .roster = &state.roster,
      .hidden_names = &s.HiddenNames,
      .best_count = s.BestCount,
      .days = state.days.get(),
      .extra = state.extra.get(),
      .counters = state.counters,
      .last_run = state.last_run,
      .write_back_time = state.write_back_time,
  };
}

}  // namespace

void GatherWebScanFigures(RunState& state) {
  const Settings& s = state.settings;
  state.extra->Finish();
  const std::string board = BoardName(s);
  state.web_data = reports::GatherScanFigures(Inputs(state, board, false));
  const reports::WebReportData& data = state.web_data;
  std::optional<platform::Worker> json;
  if (s.JsonFile) {
    json.emplace(platform::Worker::Start([&] { state.web_scan_document = reports::JsonScanFields(data); },
                                         kWorkerStackBytes));
  }
  if (s.HtmlFile) state.web_scan_page = reports::HtmlScanParts(data, state.texts.web);
  if (json) json->Join();
}

void PrepareWebReports(RunState& state) {
  const Settings& s = state.settings;
  const std::string board = BoardName(s);
  reports::AddWriterFigures(Inputs(state, board, true), state.web_data);
  const reports::WebReportData& data = state.web_data;
  // The two are built from the same figures and take about as long.
  std::optional<platform::Worker> json;
  if (s.JsonFile) {
    json.emplace(platform::Worker::Start(
        [&] { state.web_document = reports::JsonReport(data, state.web_scan_document); }, kWorkerStackBytes));
  }
  if (s.HtmlFile) state.web_page = reports::HtmlReport(data, state.texts.web, state.web_scan_page);
  if (json) json->Join();
}

void WriteWebReports(RunState& state) {
  const Settings& s = state.settings;
  if (s.HtmlFile) Publish(state, *s.HtmlFile, state.web_page);
  if (s.JsonFile) Publish(state, *s.JsonFile, state.web_document);
}

}  // namespace vuno::run
