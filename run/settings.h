// Settings: the values of VUNO.CFG, one field per key, with the defaults that stand
// without a configuration. Filled once by ReadConfiguration, read-only afterwards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reports/charset.h"

namespace vuno::run {

struct Settings {
  bool SetAuto = false;
  bool NoTone = false;
  bool StopOnError = false;
  std::string MaxUser;             // directory prefix of user.bbs
  std::string Address = "0:0/0.0";
  std::string EchoArea;            // empty: no posting
  std::string MecFile;             // directory prefix of VUNO.MEC
  bool MecFileGiven = false;
  int MecBestCount = 15;           // 1 to 15
  std::string LogFile = "VUNO.LOG";
  int BestCount = 65535;
  int64_t StartLog = 0;            // byte offset of the line after StartLog; 0: none
  int32_t LastDay = 1;
  int32_t LastMon = 1;
  int32_t LastYea = 80;
  int32_t LastHou = 23;
  int32_t LastMin = 59;
  int32_t LastSec = 29;
  std::vector<std::string> HiddenNames;  // NoDispUser names
  bool AddressGiven = false;       // an Address line was read

  // The web reports: written only when their key is present, also with an empty name.
  std::optional<std::string> HtmlFile;
  std::optional<std::string> JsonFile;
  reports::Charset Charset = reports::Charset::kCp437;
  bool CharsetGiven = false;       // a Charset line named a set: names follow its letters
  bool MergeNameCase = false;      // writers equal but for letter case and outer blanks are one
  std::optional<std::string> BoardName;  // default: the Address given, else "vuno"
};

}  // namespace vuno::run
