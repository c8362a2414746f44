#include "run/board_files.h"

namespace vuno::run {

namespace {

constexpr const char* kSuffixes[] = {".SQD", ".SQI", ".SQL", ".JHR", ".JDT", ".JDX", ".JLR",
                                     ".sqd", ".sqi", ".sql", ".jhr", ".jdt", ".jdx", ".jlr"};
constexpr size_t kSuffixSize = 4;

}  // namespace

std::vector<std::string> MessageBaseFiles(const std::string& base) {
  std::vector<std::string> files;
  for (const char* suffix : kSuffixes) files.push_back(base + suffix);
  return files;
}

BoardFiles::BoardFiles(const RunState& state) {
  const Settings& s = state.settings;
  if (state.config) files_.push_back(platform::FileIdentity::OfOpenFile(state.config->fd()));
  if (state.area_list) files_.push_back(platform::FileIdentity::OfOpenFile(state.area_list->fd()));
  for (const std::string& path : {std::string("vuno.cfg"), s.MaxUser + "user.bbs", s.LogFile,
                                  std::string("user.lst"), std::string("msg.lst"), std::string("top.mec"),
                                  std::string("bottom.mec")}) {
    Add(path);
  }
  // Also where this run made no bulletin: the one of an earlier run stays.
  if (s.MecFileGiven) Add(s.MecFile + "VUNO.MEC");
  // Every area the scan met is listed by the name of the file it opened, or of the
  // data file it could not open: the base and a suffix of four.
  if (state.extra) {
    for (const scan::AreaFigures& area : state.extra->areas()) {
      if (area.path.size() >= kSuffixSize) AddBase(area.path.substr(0, area.path.size() - kSuffixSize));
    }
  }
  if (!s.EchoArea.empty()) AddBase(s.EchoArea);
}

void BoardFiles::Add(const std::string& path) { files_.push_back(platform::FileIdentity::OfPath(path)); }

void BoardFiles::AddBase(const std::string& base) {
  for (const std::string& path : MessageBaseFiles(base)) Add(path);
}

bool BoardFiles::Names(const platform::FileIdentity& report) const {
  for (const platform::FileIdentity& file : files_) {
    if (report.SameFileAs(file)) return true;
  }
  return false;
}

}  // namespace vuno::run
