#include "run/web_reports.h"

#include "common/format.h"
#include "platform/console.h"
#include "platform/published_file.h"
#include "reports/html_report.h"
#include "reports/json_report.h"
#include "reports/web_report_data.h"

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

void PrepareWebReports(RunState& state) {
  const Settings& s = state.settings;
  const std::string board = BoardName(s);
  const reports::WebReportData data = reports::GatherWebReportData({
      .program = state.program_name,
      .version = state.version,
      .board = board,
      .charset = s.Charset,
      .writers = state.writers.entries(),
      .roster = &state.roster,
      .hidden_names = &s.HiddenNames,
      .best_count = s.BestCount,
      .days = state.days.get(),
      .extra = state.extra.get(),
      .counters = state.counters,
      .last_run = state.last_run,
      .write_back_time = state.write_back_time,
  });
  if (s.HtmlFile) state.web_page = reports::HtmlReport(data, state.texts.web);
  if (s.JsonFile) state.web_document = reports::JsonReport(data);
}

void WriteWebReports(RunState& state) {
  const Settings& s = state.settings;
  if (s.HtmlFile) Publish(state, *s.HtmlFile, state.web_page);
  if (s.JsonFile) Publish(state, *s.JsonFile, state.web_document);
}

}  // namespace vuno::run
