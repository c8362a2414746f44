// End-to-end fixtures: the four programs, a board in a fresh temporary directory
// (area list, configuration, Squish bases, user file, frame files) and one run of a
// program in it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "testing/jam_builder.h"
#include "testing/msg_builder.h"
#include "testing/process_runner.h"
#include "testing/squish_builder.h"
#include "testing/temp_dir.h"

namespace vuno::e2e {

struct Program {
  const char* name;
  std::string path;
  bool german;
  bool threaded;
};

inline void PrintTo(const Program& program, std::ostream* os) { *os << program.name; }

// Test names of parameterised tests: the program's name with '_' for '-'.
struct ProgramTestName {
  template <typename Info>
  std::string operator()(const Info& info) const {
    std::string name = info.param.name;
    for (char& c : name) c = c == '-' ? '_' : c;
    return name;
  }
};

// vuno, vuno-de, vuno-dos, vuno-dos-de.
const std::vector<Program>& AllPrograms();
const Program& ProgramNamed(const std::string& name);

// The English or the German text, as the program speaks.
inline std::string Pick(const Program& p, const char* english, const char* german) {
  return p.german ? german : english;
}

// The console texts every run prints before it reads the configuration.
std::string Banner(const Program& program);
std::string Notice(const Program& program);

class Board {
 public:
  testing::TempDir dir;

  // Writes `base` + ".SQD"/".SQI" under the board with messages from (name, arrived).
  void AddArea(const std::string& base, const std::vector<testing::SquishMessage>& messages,
               testing::SuffixCase suffix = testing::SuffixCase::kUpper);
  // Writes `base` + ".JHR"/".JDT"/".JDX"/".JLR" under the board with the same messages
  // as JAM keeps them (the arrival stamp as the date processed).
  void AddJamArea(const std::string& base, const std::vector<testing::SquishMessage>& messages,
                  testing::SuffixCase suffix = testing::SuffixCase::kUpper);
  // Makes the directory `base` a *.MSG area: a high-water-mark record as 1.msg, then
  // the same messages as message files numbered from 2, named by `name`.
  void AddMsgArea(const std::string& base, const std::vector<testing::SquishMessage>& messages,
                  std::string (*name)(int number) = nullptr);
  void Write(const std::string& name, const std::string& bytes) { dir.WriteFile(name, bytes); }
  std::string Read(const std::string& name) const { return dir.ReadFile(name); }
  bool Exists(const std::string& name) const { return dir.Exists(name); }

  testing::RunResult Run(const Program& program, std::vector<std::string> args = {}) const;
  // A run with more of the request set by the caller (limits, streams, a thread
  // beside the run); program, folder and time zone are the board's.
  testing::RunResult RunWith(const Program& program, testing::RunRequest request) const;
};

// The JAM form of a Squish message: the same names, subject, dates and text.
testing::JamMessage AsJamMessage(const testing::SquishMessage& message);

// The *.MSG form of a Squish message: the same names, subject, dates and text.
testing::MsgFields AsMsgFields(const testing::SquishMessage& message);

// A message from `from` that arrived at the given local time.
testing::SquishMessage Arrived(const std::string& from, int year, int month, int day, int hour = 12,
                               int minute = 0, int second = 0);

}  // namespace vuno::e2e
