// The files of the board that a run reads or writes for its own work: the
// configuration, the area list and every file of its areas and of the echo area, the
// user file, the log, the ranking files and the frame files. A web report named like
// one of them would destroy it, so the run checks each report's name against them
// before it writes the report.
#pragma once

#include <string>
#include <vector>

#include "platform/file_identity.h"
#include "run/run_state.h"

namespace vuno::run {

class BoardFiles {
 public:
  // Once the scan has listed the areas.
  explicit BoardFiles(const RunState& state);

  // True when `report` names one of the board's files.
  bool Names(const platform::FileIdentity& report) const;

 private:
  void Add(const std::string& path);
  void AddBase(const std::string& base);

  std::vector<platform::FileIdentity> files_;
};

// The files of a message base named by `base` (without suffix), in both spellings:
// Squish data, index and lastread files, JAM header, text, index and lastread files.
std::vector<std::string> MessageBaseFiles(const std::string& base);

}  // namespace vuno::run
