#include "run/web_reports.h"

#include <optional>

#include "common/format.h"
#include "platform/console.h"
#include "platform/file_identity.h"
#include "platform/published_file.h"
#include "platform/worker.h"
#include "reports/html_report.h"
#include "reports/json_report.h"
#include "reports/web_report_data.h"
#include "run/board_files.h"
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
      .name_case = state.name_case ? &*state.name_case : nullptr,
      .best_count = s.BestCount,
      .days = state.days.get(),
      .extra = state.extra.get(),
      .counters = state.counters,
      .last_run = state.last_run,
      .write_back_time = state.write_back_time,
      .until = state.switches.until ? std::optional(state.switches.until->time) : std::nullopt,
      .previous_ranking = &state.previous_ranking,
  };
}

}  // namespace

void GatherWebScanFigures(RunState& state) {
  state.extra->Finish();
  const std::string board = BoardName(state.settings);
  state.web_data = reports::GatherScanFigures(Inputs(state, board, false));
}

namespace {

// The part of the document on a worker beside the part of the page, each only where
// its key is set: they are built from the same figures and take about as long.
template <typename DocumentPart, typename PagePart>
void BuildSideBySide(const Settings& s, DocumentPart document_part, PagePart page_part) {
  std::optional<platform::Worker> json;
  if (s.JsonFile) json.emplace(platform::Worker::Start(document_part, kWorkerStackBytes));
  if (s.HtmlFile) page_part();
  if (json) json->Join();
}

}  // namespace

// The scan's sections read only the scan's figures of web_data, and PrepareWebReports,
// which runs at the same time, writes only the writers' figures: the two touch
// different members.
void BuildWebScanParts(RunState& state) {
  const reports::WebReportData& data = state.web_data;
  BuildSideBySide(
      state.settings, [&] { state.web_scan_document = reports::JsonScanFields(data); },
      [&] { state.web_scan_page = reports::HtmlScanParts(data, state.texts.web); });
}

void PrepareWebReports(RunState& state) {
  const std::string board = BoardName(state.settings);
  reports::AddWriterFigures(Inputs(state, board, true), state.web_data);
  const reports::WebReportData& data = state.web_data;
  BuildSideBySide(
      state.settings, [&] { state.web_writer_document = reports::JsonWriterParts(data); },
      [&] { state.web_writer_page = reports::HtmlWriterParts(data, state.texts.web); });
}

void WriteWebReports(RunState& state) {
  const Settings& s = state.settings;
  // A report named like a file of the board is not written: it would put the page in
  // the place of the sysop's configuration, users or messages. Nor is the document
  // where the page goes.
  const BoardFiles board(state);
  std::optional<platform::FileIdentity> page_file;
  bool page_allowed = false;
  bool document_allowed = false;
  if (s.HtmlFile) {
    page_file = platform::FileIdentity::OfPath(*s.HtmlFile);
    page_allowed = !board.Names(*page_file);
  }
  if (s.JsonFile) {
    const platform::FileIdentity document_file = platform::FileIdentity::OfPath(*s.JsonFile);
    document_allowed = !board.Names(document_file) && !(page_file && page_file->SameFileAs(document_file));
  }
  std::string page;
  std::string document;
  if (page_allowed) page = reports::HtmlPage(state.web_writer_page, state.web_scan_page);
  if (document_allowed) document = reports::JsonDocument(state.web_writer_document, state.web_scan_document);
  // Each file is synced before it replaces the old one, which takes a few
  // milliseconds; the two, never one file, are written side by side.
  bool page_written = page_allowed;
  bool document_written = document_allowed;
  std::optional<platform::Worker> json;
  if (document_allowed) {
    json.emplace(platform::Worker::Start([&] { document_written = platform::PublishFile(*s.JsonFile, document); },
                                         kWorkerStackBytes));
  }
  if (page_allowed) page_written = platform::PublishFile(*s.HtmlFile, page);
  if (json) json->Join();
  if (s.HtmlFile && !page_written) ReportNotWritten(state, *s.HtmlFile);
  if (s.JsonFile && !document_written) ReportNotWritten(state, *s.JsonFile);
}

}  // namespace vuno::run
