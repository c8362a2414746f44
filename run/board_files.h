// The files of the board that a run reads or writes for its own work: the
// configuration, the area list and every file of its areas and of the echo area, the
// user file, the log, the ranking files and the frame files. A web report named like
// one of them would destroy it, so the run checks each report's name against them
// before it writes the report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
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
  // A *.MSG area: every file in its folder is the area's, and so is every name of a
  // message there, also of one still to be made.
  void AddMessageFolder(const std::string& path);
  // The names in `folder`, when a name not among them is known to name nothing there:
  // as they are where the folder tells letter cases apart, else lower-cased. Null when
  // the folder cannot be listed, or holds a name that a file system folding letter
  // case beyond ASCII might find under another spelling.
  struct Listing {
    bool exact = false;
    std::unordered_set<std::string> names;
  };
  const Listing* ListingOf(const std::string& folder);

  std::vector<platform::FileIdentity> files_;
  // The names of message bases that name nothing, as a base and a bit per suffix: a
  // report can only be one of them when it names nothing either and its last part is
  // theirs, so thousands of them cost no look at all.
  struct AbsentBase {
    std::string base;
    uint16_t suffixes = 0;
  };
  std::vector<AbsentBase> absent_;
  struct MessageFolder {
    std::string path;
    platform::FileIdentity folder;
  };
  std::vector<MessageFolder> message_folders_;
  std::unordered_map<std::string, std::optional<Listing>> folders_;
};

}  // namespace vuno::run
