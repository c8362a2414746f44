// RunProgram: runs a program as a child process for end-to-end tests, feeding stdin and
// capturing stdout and stderr separately (polled together, so large output on either
// stream cannot deadlock), with a kill after a timeout.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vuno::testing {

struct RunRequest {
  std::string program;                // path of the executable (not searched in PATH)
  std::vector<std::string> args;      // arguments after argv[0] (argv[0] is `program`)
  std::string working_dir;            // empty: the current directory
  std::optional<std::string> stdin_bytes;  // none: stdin is /dev/null
  // Set in the child's environment on top of the inherited one, e.g. {"TZ", "UTC"}.
  std::vector<std::pair<std::string, std::string>> env;
  std::vector<std::string> unset_env;  // removed from the inherited environment
  std::chrono::milliseconds timeout{60000};  // then the child's process group is killed
  // The child starts with descriptors 0, 1 and 2 closed (out and err stay empty).
  bool close_standard_streams = false;
  // RLIMIT_FSIZE of the child, SIGXFSZ left to the program, which must not be ended
  // by it: a write past the limit then fails as on a full disk.
  std::optional<uint64_t> file_size_limit;
  // Standard output is a pipe whose reader has gone before the child starts: every
  // write to it fails (and raises SIGPIPE, left at its default).
  bool output_reader_gone = false;
  // The child gives up root for this user (and its group of the same number) before
  // it starts the program, so a test run as root can meet a file it may not write.
  std::optional<uid_t> run_as_user;
  // Called on a thread of its own once the child runs (for signals, or for changing
  // its files while it runs); joined before RunProgram returns.
  std::function<void(pid_t)> while_running;
};

struct RunResult {
  bool started = false;   // false: fork, exec or chdir failed; see `error`
  std::string error;
  int exit_code = -1;     // valid when the program exited (signal == 0)
  int signal = 0;         // the signal that ended it, else 0
  bool timed_out = false; // killed by the timeout
  std::string out;
  std::string err;
};

// Runs the program and waits for it. Never throws for a failing child; the result says
// what happened. SIGPIPE is ignored in the calling process from the first call on (a
// child that stops reading its stdin must not kill the test), and restored to the
// default in the child.
RunResult RunProgram(const RunRequest& request);

// The path of the first executable file called `name` in the folders of PATH, or none
// when PATH lacks it (or is unset), so that a test can say what it misses and skip.
std::optional<std::string> FindOnPath(std::string_view name);

}  // namespace vuno::testing
