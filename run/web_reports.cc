#include "run/web_reports.h"

#include <memory>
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

void ReportNotWritten(RunState& state, const std::string& path) {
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
  state.extra->Finish();
  const std::string board = BoardName(state.settings);
  state.web_data = reports::GatherScanFigures(Inputs(state, board, false));
}

namespace {

// The scan's sections read only the scan's figures of web_data, and PrepareWebReports,
// which runs at the same time, writes only the writers' figures: the two touch
// different members.
void BuildWebScanParts(RunState& state) {
  const Settings& s = state.settings;
  const reports::WebReportData& data = state.web_data;
  std::optional<platform::Worker> json;
  if (s.JsonFile) {
    json.emplace(platform::Worker::Start([&] { state.web_scan_document = reports::JsonScanFields(data); },
                                         kWorkerStackBytes));
  }
  if (s.HtmlFile) state.web_scan_page = reports::HtmlScanParts(data, state.texts.web);
  if (json) json->Join();
}

}  // namespace

void PrepareWebReports(RunState& state) {
  const Settings& s = state.settings;
  platform::Worker scan_parts = platform::Worker::Start([&] { BuildWebScanParts(state); }, kWorkerStackBytes);
  const std::string board = BoardName(s);
  reports::AddWriterFigures(Inputs(state, board, true), state.web_data);
  const reports::WebReportData& data = state.web_data;
  std::optional<platform::Worker> json;
  if (s.JsonFile) {
    json.emplace(platform::Worker::Start([&] { state.web_writer_document = reports::JsonWriterParts(data); },
                                         kWorkerStackBytes));
  }
  if (s.HtmlFile) state.web_writer_page = reports::HtmlWriterParts(data, state.texts.web);
  if (json) json->Join();
  scan_parts.Join();

  // Written and synced side by side, which takes some milliseconds; put in place only
  // once the standard reports are safe. Two keys naming one file make two fresh files
  // for it, renamed one after the other.
  json.reset();
  if (s.JsonFile) {
    json.emplace(platform::Worker::Start(
        [&] {
          state.web_document_file = std::make_unique<platform::StagedFile>(
              *s.JsonFile, reports::JsonDocument(state.web_writer_document, state.web_scan_document));
        },
        kWorkerStackBytes));
  }
  if (s.HtmlFile) {
    state.web_page_file = std::make_unique<platform::StagedFile>(
        *s.HtmlFile, reports::HtmlPage(state.web_writer_page, state.web_scan_page));
  }
  if (json) json->Join();
}

void WriteWebReports(RunState& state) {
  const Settings& s = state.settings;
  if (s.HtmlFile && !state.web_page_file->Publish()) ReportNotWritten(state, *s.HtmlFile);
  if (s.JsonFile && !state.web_document_file->Publish()) ReportNotWritten(state, *s.JsonFile);
}

}  // namespace vuno::run
