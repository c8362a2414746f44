// The child-process runner on /bin/sh: streams apart, large output, stdin, environment,
// working directory, signals and the timeout.
#include "testing/process_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "testing/temp_dir.h"

namespace vuno::testing {
namespace {

// The script is one argument to -c, so the shell alone interprets its quotes and variables.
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
  // cat sends back 1 MiB, more than a pipe normally holds, so the runner has to read while it
  // still writes. head starts only after cat has seen end of file, which also proves that stdin
  // gets closed.
  RunRequest req = Shell("cat; head -c 300000 /dev/zero >&2");
  req.stdin_bytes = std::string(1 << 20, 'x');
  const RunResult r = RunProgram(req);
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out.size(), size_t{1} << 20);
  EXPECT_EQ(r.err.size(), 300000u);
}

TEST(RunProgram, ChildThatIgnoresItsInputDoesNotKillTheTest) {
  // The shell exits without reading, so the rest of the 1 MiB cannot be delivered; that must
  // neither raise SIGPIPE here nor count as a failed start.
  RunRequest req = Shell("exit 0");
  req.stdin_bytes = std::string(1 << 20, 'x');
  const RunResult r = RunProgram(req);
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exit_code, 0);
}

TEST(RunProgram, EnvironmentAndWorkingDirectory) {
  TempDir dir;
  // Set in the test's own environment so that `unset_env` has something to remove. The shell's
  // ${NAME-unset} prints "unset" only for a missing variable, not for an empty one.
  setenv("VUNO_RUNNER_GONE", "1", 1);
  RunRequest req = Shell("printf '%s|%s|%s' \"$TZ\" \"${VUNO_RUNNER_GONE-unset}\" \"$(pwd -P)\"");
  req.env = {{"TZ", "UTC"}};
  req.unset_env = {"VUNO_RUNNER_GONE"};
  req.working_dir = dir.path();
  const RunResult r = RunProgram(req);
  unsetenv("VUNO_RUNNER_GONE");
  // The child sees the folder with its symbolic links resolved (TMPDIR may hold one).
  EXPECT_EQ(r.out, "UTC|unset|" + std::filesystem::canonical(dir.path()).string());
}

TEST(RunProgram, NoStdinMeansEndOfFile) {
  // cat ends at once on /dev/null; with an inherited terminal it would wait for input.
  const RunResult r = RunProgram(Shell("cat; echo done"));
  EXPECT_EQ(r.out, "done\n");
}

TEST(RunProgram, ReportsSignalAndTimeoutAndMissingProgram) {
  const RunResult killed = RunProgram(Shell("kill -TERM $$"));
  EXPECT_TRUE(killed.started);
  EXPECT_EQ(killed.signal, SIGTERM);

  // The sleep far outlasts the 200 ms limit, so only the runner's SIGKILL can end it, and that is
  // the signal reported.
  RunRequest slow = Shell("sleep 30");
  slow.timeout = std::chrono::milliseconds(200);
  const RunResult timed = RunProgram(slow);
  EXPECT_TRUE(timed.timed_out);
  EXPECT_EQ(timed.signal, SIGKILL);

  RunRequest missing;
  missing.program = "/nonexistent/program";
  const RunResult none = RunProgram(missing);
  // fork succeeds here and execve fails in the child, so this also covers the way its message
  // travels back.
  EXPECT_FALSE(none.started);
  EXPECT_NE(none.error.find("execve"), std::string::npos);
}

TEST(FindOnPath, FirstExecutableInPathOrderElseNone) {
  TempDir dir;
  dir.WriteFile("first/tool", "");
  dir.WriteFile("second/tool", "#!/bin/sh\n");
  dir.WriteFile("third/tool", "#!/bin/sh\n");
  // Both later files can be run, so the result shows that the order of PATH decides.
  ASSERT_EQ(::chmod(dir.Path("second/tool").c_str(), 0755), 0);
  ASSERT_EQ(::chmod(dir.Path("third/tool").c_str(), 0755), 0);
  const char* old = std::getenv("PATH");
  // Copied because setenv below may invalidate the pointer from getenv.
  const std::optional<std::string> saved = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
  // "first" holds a file that cannot be run, "missing" does not exist.
  const std::string path = dir.Path("missing") + ":" + dir.Path("first") + ":" + dir.Path("second") +
                           ":" + dir.Path("third");
  setenv("PATH", path.c_str(), 1);
  const std::optional<std::string> tool = FindOnPath("tool");
  const std::optional<std::string> none = FindOnPath("no-such-tool");
  const std::optional<std::string> slash = FindOnPath("second/tool");
  // PATH is put back before the expectations.
  if (saved) {
    setenv("PATH", saved->c_str(), 1);
  } else {
    unsetenv("PATH");
  }
  EXPECT_EQ(tool, dir.Path("second/tool"));
  EXPECT_EQ(none, std::nullopt);
  EXPECT_EQ(slash, std::nullopt);
}

}  // namespace
}  // namespace vuno::testing
