/*
 * Puts message bases on disk, runs a program in the board's folder and takes its output apart for
 * the checks. A test passes messages from Arrived to AddArea, writes the other input files and
 * then calls Run, which needs them in place. The captured streams and the files left in `dir` can
 * then go through Count and Lines.
 */
#include "tests/limits/limits_board.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vuno::limits {

const std::vector<Program>& Programs() {
  static const std::vector<Program> programs = {
      {"vuno", VUNO_PROGRAM, true},
      {"vuno_dos", VUNO_DOS_PROGRAM, false},
  };
  return programs;
}

void Board::AddArea(const std::string& base, const std::vector<testing::SquishMessage>& messages) {
  testing::SquishBuilder builder;
  for (const testing::SquishMessage& m : messages) builder.Add(m);
  if (!builder.Build().Write(dir.Path(base))) throw std::runtime_error("cannot write " + base);
}

testing::RunResult Board::Run(const Program& program) const {
  testing::RunRequest request;
  request.program = program.path;
  request.working_dir = dir.path();
  request.env = {{"TZ", "UTC"}};
  request.timeout = kRunTimeout;
  testing::RunResult result = testing::RunProgram(request);
  // EXPECT rather than ASSERT, which needs a void function: a failed run is recorded and its
  // result still returned.
  EXPECT_TRUE(result.started) << result.error;
  EXPECT_FALSE(result.timed_out) << program.name << " ran past " << kRunTimeout.count() << " ms";
  EXPECT_EQ(result.signal, 0) << program.name << " was ended by a signal\n"
                              << result.err.substr(0, 4000);
  return result;
}

testing::SquishMessage Arrived(const std::string& from, int year, int month, int day) {
  testing::SquishMessage m;
  m.from = from;
  m.to = "All";
  m.subject = "Limits";
  m.date_written = testing::StoredDate(year, month, day, 12, 0, 0);
  m.date_arrived = m.date_written;
  m.text = "Hi\r";
  return m;
}

size_t Count(std::string_view text, std::string_view what) {
  size_t n = 0;
  // Goes on behind the whole match, so "aa" occurs once in "aaa"; `what` must not be empty, or the
  // search would stay in place.
  for (size_t at = text.find(what); at != std::string_view::npos;
       at = text.find(what, at + what.size()))
    ++n;
  return n;
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  // "a\nb" and "a\nb\n" both give two lines. The views point into `text`, whose characters must
  // outlive them.
  while (!text.empty()) {
    const size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace vuno::limits
