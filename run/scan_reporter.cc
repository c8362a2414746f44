/*
 * Turns what the area scan reports into a console text and a log line, both formatted from the
 * catalogue in the run state. Progress goes to standard output, damaged and failed areas to
 * standard error.
 */
#include "run/scan_reporter.h"

#include "common/format.h"
#include "platform/console.h"

namespace vuno::run {

using platform::WriteStandardError;
using platform::WriteStandardOutput;

void ScanReporterForRun::AreaOpened(const std::string& data_path) {
  WriteStandardOutput(Format(state_.texts.MsgProcessing, {data_path}));
  // One reading of the clock serves the log line and write_back_time, so the two agree.
  const LocalTime now = state_.clock.Now();
  state_.log->Write(Format(state_.texts.MsgProcessingLog, {now.hour, now.minute, now.second, data_path}));
  // The time of the last area begun is the time written back as the last run.
  state_.write_back_time = now;
}

void ScanReporterForRun::AreaCounted(int64_t header_count) {
  WriteStandardOutput(Format(state_.texts.MsgAreaCount, {header_count}));
  state_.log->Write(Format(state_.texts.MsgAreaCountLog, {header_count}));
}

void ScanReporterForRun::AreaDamaged(const std::string& data_path) {
  state_.log->Write(Format(state_.texts.MsgDamagedChainLog, {data_path}));
  WriteStandardError(Format(state_.texts.MsgDamagedChain, {data_path}));
}

// Unlike AreaOpened, this leaves write_back_time alone.
void ScanReporterForRun::AreaFailed(const std::string& data_path) {
  state_.log->Write(Format(state_.texts.MsgAreaFailedLog, {data_path}));
  WriteStandardError(Format(state_.texts.MsgOpenFailed, {data_path}));
}

}  // namespace vuno::run
