// The child-process runner on /bin/sh: streams apart, large output, stdin, environment,
// working directory, signals and the timeout.
#include "testing/process_runner.h"

#include <gtest/gtest.h>

#include <csignal>

#include "testing/temp_dir.h"

namespace vuno::testing {
namespace {

RunRequest Shell(const std::string& script) {
  RunRequest r;
  r.program = "/bin/sh";
  r.args = {"-c", script};
  return r;
}

TEST(RunProgram, SeparatesStreamsAndReportsExitCode) {
  const RunResult r = RunProgram(Shell("printf 'out\\r\\n'; printf err >&2; exit 3"));
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.out, "out\r\n");
  EXPECT_EQ(r.err, "err");
}

TEST(RunProgram, LargeOutputOnBothStreamsAndLargeInputDoNotDeadlock) {
  RunRequest req = Shell("cat; head -c 300000 /dev/zero >&2");
  req.stdin_bytes = std::string(1 << 20, 'x');
  const RunResult r = RunProgram(req);
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out.size(), size_t{1} << 20);
  EXPECT_EQ(r.err.size(), 300000u);
}

TEST(RunProgram, ChildThatIgnoresItsInputDoesNotKillTheTest) {
  RunRequest req = Shell("exit 0");
  req.stdin_bytes = std::string(1 << 20, 'x');
  const RunResult r = RunProgram(req);
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exit_code, 0);
}

TEST(RunProgram, EnvironmentAndWorkingDirectory) {
  TempDir dir;
  setenv("VUNO_RUNNER_GONE", "1", 1);
  RunRequest req = Shell("printf '%s|%s|%s' \"$TZ\" \"${VUNO_RUNNER_GONE-unset}\" \"$(pwd)\"");
  req.env = {{"TZ", "UTC"}};
  req.unset_env = {"VUNO_RUNNER_GONE"};
  req.working_dir = dir.path();
  const RunResult r = RunProgram(req);
  unsetenv("VUNO_RUNNER_GONE");
  EXPECT_EQ(r.out, "UTC|unset|" + dir.path());
}

TEST(RunProgram, NoStdinMeansEndOfFile) {
  const RunResult r = RunProgram(Shell("cat; echo done"));
  EXPECT_EQ(r.out, "done\n");
}

TEST(RunProgram, ReportsSignalAndTimeoutAndMissingProgram) {
  const RunResult killed = RunProgram(Shell("kill -TERM $$"));
  EXPECT_TRUE(killed.started);
  EXPECT_EQ(killed.signal, SIGTERM);

  RunRequest slow = Shell("sleep 30");
  slow.timeout = std::chrono::milliseconds(200);
  const RunResult timed = RunProgram(slow);
  EXPECT_TRUE(timed.timed_out);
  EXPECT_EQ(timed.signal, SIGKILL);

  RunRequest missing;
  missing.program = "/nonexistent/program";
  const RunResult none = RunProgram(missing);
  EXPECT_FALSE(none.started);
  EXPECT_NE(none.error.find("execve"), std::string::npos);
}

}  // namespace
}  // namespace vuno::testing
