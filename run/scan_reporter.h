// The console and log texts of the area scan, and the write-back time it leaves.
#pragma once

#include "run/run_state.h"
#include "scan/area_scan.h"

namespace vuno::run {

class ScanReporterForRun : public scan::ScanReporter {
 public:
  explicit ScanReporterForRun(RunState& state) : state_(state) {}
  void AreaOpened(const std::string& data_path) override;
  void AreaCounted(int64_t header_count) override;
  void AreaDamaged(const std::string& data_path) override;
  void AreaFailed(const std::string& data_path) override;

 private:
  RunState& state_;
};

}  // namespace vuno::run
