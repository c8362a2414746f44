// Fixtures of the limit tests: the threaded and the single-tasking program, a board in a
// fresh temporary directory, one run of a program in it with a generous time limit, and
// the line counting the checks of large outputs need.
#pragma once

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "testing/process_runner.h"
#include "testing/squish_builder.h"
#include "testing/temp_dir.h"

namespace vuno::limits {

struct Program {
  const char* name;
  std::string path;
  bool threaded;
};

inline void PrintTo(const Program& program, std::ostream* os) { *os << program.name; }

// vuno and vuno-dos.
const std::vector<Program>& Programs();

// Far above what any of these runs needs, even under the sanitizers; a run that takes
// this long has gone quadratic or hangs.
inline constexpr std::chrono::milliseconds kRunTimeout{240000};

class Board {
 public:
  testing::TempDir dir;

  void Write(const std::string& name, const std::string& bytes) { dir.WriteFile(name, bytes); }
  std::string Read(const std::string& name) const { return dir.ReadFile(name); }
  // Writes `base` + ".SQD"/".SQI" with `messages` in chain order.
  void AddArea(const std::string& base, const std::vector<testing::SquishMessage>& messages);

  // Runs the program in the board's directory with TZ=UTC; fails the test when it does
  // not start, is killed or runs past kRunTimeout.
  testing::RunResult Run(const Program& program) const;
};

// A message from `from` that arrived at noon of the given day.
testing::SquishMessage Arrived(const std::string& from, int year, int month, int day);

// The number of times `what` occurs in `text`.
size_t Count(std::string_view text, std::string_view what);
// The lines of `text` (without their line ends); a last line without one counts too.
std::vector<std::string_view> Lines(std::string_view text);

}  // namespace vuno::limits
