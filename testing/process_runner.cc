// fork/exec with three pipes and one poll loop. Everything the child needs (argv, envp)
// is built before fork, so the child calls only async-signal-safe functions until exec.
#include "testing/process_runner.h"

#include <errno.h>
#include <grp.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <thread>

// POSIX leaves it to the program to declare this array; BuildEnvironment walks it up to its
// closing null pointer.
extern char** environ;

namespace vuno::testing {

namespace {

// The -1 left behind makes a second call harmless and tells the poll loop in RunProgram that this
// end is finished.
void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// The static local runs its initializer once, even with several threads calling. With SIGPIPE
// ignored, a write to a child that has stopped reading returns an error, which the poll loop
// handles by closing the pipe.
void IgnoreSigpipeOnce() {
  static const bool done = [] {
    struct sigaction sa {};
    sa.sa_handler = SIG_IGN;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGPIPE, &sa, nullptr);
    return true;
  }();
  (void)done;
}

// Removals come before additions, so a name in both `unset_env` and `env` ends up set. If `env`
// repeats a name, its last value wins.
std::vector<std::string> BuildEnvironment(const RunRequest& r) {
  std::map<std::string, std::string> vars;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string entry(*e);
    // Split at the first '=' only, since a value may hold more of them: "A=b=c" gives the name "A"
    // and the value "b=c".
    const size_t eq = entry.find('=');
    if (eq == std::string::npos) continue;
    vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const std::string& name : r.unset_env) vars.erase(name);
  for (const auto& [name, value] : r.env) vars[name] = value;
  std::vector<std::string> out;
  for (const auto& [name, value] : vars) out.push_back(name + "=" + value);
  return out;
}

// Writes a message for the parent through the exec-error pipe and ends the child.
[[noreturn]] void ChildFail(int fd, const char* what) {
  // Saved first, because the calls below may change errno.
  const int e = errno;
  const char* text = strerror(e);
  (void)!write(fd, what, strlen(what));
  (void)!write(fd, ": ", 2);
  (void)!write(fd, text, strlen(text));
  // _exit skips the exit handlers and stdio flushing, which would otherwise act on the child's
  // copy of the parent's state.
  _exit(127);
}

}  // namespace

// The fourth pipe tells a failed start from a program that ran and failed. Its write end is
// close-on-exec, so a successful execve closes it and the parent reads end of file with no text;
// any earlier failure arrives as a message from ChildFail.
RunResult RunProgram(const RunRequest& request) {
  IgnoreSigpipeOnce();
  RunResult result;

  std::vector<std::string> arg_strings;
  arg_strings.push_back(request.program);
  arg_strings.insert(arg_strings.end(), request.args.begin(), request.args.end());
  // These pointers lead into the strings of `arg_strings`, which must not grow or change from here
  // until execve. The same holds for `envp` and `env_strings`.
  std::vector<char*> argv;
  for (std::string& s : arg_strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_strings = BuildEnvironment(request);
  std::vector<char*> envp;
  for (std::string& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1}, fail_pipe[2] = {-1, -1};
  const bool feed = request.stdin_bytes.has_value();
  if ((feed && pipe2(in_pipe, O_CLOEXEC) != 0) || pipe2(out_pipe, O_CLOEXEC) != 0 ||
      pipe2(err_pipe, O_CLOEXEC) != 0 || pipe2(fail_pipe, O_CLOEXEC) != 0) {
    result.error = std::string("pipe: ") + strerror(errno);
    for (int* p : {in_pipe, out_pipe, err_pipe, fail_pipe}) {
      CloseFd(p[0]);
      CloseFd(p[1]);
    }
    return result;
  }

  // Closed before fork so that neither process holds a read end. The -1 also keeps the poll loop
  // from waiting for this pipe.
  if (request.output_reader_gone) CloseFd(out_pipe[0]);
  const pid_t pid = fork();
  if (pid < 0) {
    result.error = std::string("fork: ") + strerror(errno);
    for (int* p : {in_pipe, out_pipe, err_pipe, fail_pipe}) {
      CloseFd(p[0]);
      CloseFd(p[1]);
    }
    return result;
  }
  if (pid == 0) {
    // A group of its own lets the timeout kill reach processes the child has started as well.
    setpgid(0, 0);
    // An ignored signal stays ignored across execve, and so does the signal mask, so both are
    // reset here.
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGPIPE, &sa, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    int in_fd = feed ? in_pipe[0] : open("/dev/null", O_RDONLY);
    if (in_fd < 0) ChildFail(fail_pipe[1], "open /dev/null");
    // dup2 clears O_CLOEXEC on the new descriptors 0, 1, 2 only.
    if (dup2(in_fd, 0) < 0 || dup2(out_pipe[1], 1) < 0 || dup2(err_pipe[1], 2) < 0) {
      ChildFail(fail_pipe[1], "dup2");
    }
    if (!request.working_dir.empty() && chdir(request.working_dir.c_str()) != 0) {
      ChildFail(fail_pipe[1], "chdir");
    }
    if (request.file_size_limit.has_value()) {
      struct sigaction by_default {};
      by_default.sa_handler = SIG_DFL;
      sigemptyset(&by_default.sa_mask);
      const rlimit limit{*request.file_size_limit, *request.file_size_limit};
      if (sigaction(SIGXFSZ, &by_default, nullptr) != 0 || setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        ChildFail(fail_pipe[1], "setrlimit");
      }
    }
    // Groups and gid go first: once setuid has given up root, the process may no longer change
    // them.
    if (request.run_as_user.has_value() &&
        (setgroups(0, nullptr) != 0 || setgid(*request.run_as_user) != 0 || setuid(*request.run_as_user) != 0)) {
      ChildFail(fail_pipe[1], "setuid");
    }
    // This has to follow the dup2 calls, which would open the three descriptors again.
    if (request.close_standard_streams) {
      for (int fd = 0; fd <= 2; ++fd) close(fd);
    }
    execve(argv[0], argv.data(), envp.data());
    ChildFail(fail_pipe[1], "execve");
  }
  // Also from the parent, so a kill right after fork finds the group.
  setpgid(pid, pid);
  std::thread beside;
  if (request.while_running) beside = std::thread(request.while_running, pid);

  // The parent must drop its copies of the child's ends. While it held a write end, reading that
  // pipe would never reach end of file; while it held in_pipe[0], writing to a child that has gone
  // would not fail.
  CloseFd(in_pipe[0]);
  CloseFd(out_pipe[1]);
  CloseFd(err_pipe[1]);
  CloseFd(fail_pipe[1]);
  // A blocking write of more than the pipe can hold would stall the parent while the child waits
  // for its output to be read.
  if (feed) fcntl(in_pipe[1], F_SETFL, fcntl(in_pipe[1], F_GETFL) | O_NONBLOCK);

  const std::string empty;
  const std::string& input = feed ? *request.stdin_bytes : empty;
  size_t written = 0;
  // With nothing to write, closing at once is what gives the child its end of file.
  if (feed && input.empty()) CloseFd(in_pipe[1]);
  std::string fail_text;
  const auto deadline = std::chrono::steady_clock::now() + request.timeout;
  char buf[65536];

  while (out_pipe[0] >= 0 || err_pipe[0] >= 0 || fail_pipe[0] >= 0 || in_pipe[1] >= 0) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      result.timed_out = true;
      // The negative number addresses the whole process group; the second call aims at the child
      // itself.
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    pollfd fds[4];
    int* owners[4];
    nfds_t n = 0;
    for (int* fd : {&out_pipe[0], &err_pipe[0], &fail_pipe[0]}) {
      if (*fd >= 0) {
        fds[n] = {*fd, POLLIN, 0};
        owners[n++] = fd;
      }
    }
    if (in_pipe[1] >= 0) {
      fds[n] = {in_pipe[1], POLLOUT, 0};
      owners[n++] = &in_pipe[1];
    }
    // The milliseconds left are cut to a whole number, so 0.4 ms would become 0 and the loop would
    // spin; adding 1 prevents that. A fresh 200 ms timeout waits at most 201 ms, a 60 s one at
    // most 1000 ms per round.
    const int ready = poll(fds, n, static_cast<int>(std::min<long long>(left + 1, 1000)));
    if (ready < 0) {
      if (errno == EINTR) continue;
      result.error = std::string("poll: ") + strerror(errno);
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      break;
    }
    for (nfds_t i = 0; i < n; ++i) {
      // A hang-up or error also sets revents, without POLLIN; the read or write below then finds
      // out and closes the descriptor.
      if (fds[i].revents == 0) continue;
      int& fd = *owners[i];
      if (&fd == &in_pipe[1]) {
        const ssize_t w = write(fd, input.data() + written, input.size() - written);
        if (w > 0) written += static_cast<size_t>(w);
        // Closing after the last byte signals end of file. A child that no longer reads is not
        // reported as an error; only EAGAIN and EINTR keep the pipe open for another try.
        if ((w < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) CloseFd(fd);
        continue;
      }
      const ssize_t r = read(fd, buf, sizeof buf);
      if (r > 0) {
        std::string& sink = &fd == &out_pipe[0] ? result.out : &fd == &err_pipe[0] ? result.err : fail_text;
        sink.append(buf, static_cast<size_t>(r));
      } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
        CloseFd(fd);
      }
    }
  }
  for (int* fd : {&out_pipe[0], &err_pipe[0], &fail_pipe[0], &in_pipe[1]}) CloseFd(*fd);

  // A child may close its streams and live on; the deadline still holds.
  int status = 0;
  for (;;) {
    // After a kill the wait may block, as SIGKILL cannot be caught. Before that it only looks, so
    // that the deadline is still checked every 2 ms or so.
    const pid_t w = waitpid(pid, &status, result.timed_out ? 0 : WNOHANG);
    if (w == pid) break;
    if (w < 0 && errno != EINTR) break;
    if (w == 0 && std::chrono::steady_clock::now() >= deadline) {
      result.timed_out = true;
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
    } else if (w == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  if (beside.joinable()) beside.join();
  // Text on this pipe means the program never ran, so `started` stays false and the child's status
  // of 127 is not reported as an exit code.
  if (!fail_text.empty()) {
    result.error = fail_text;
    return result;
  }
  result.started = true;
  if (WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

std::optional<std::string> FindOnPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr || name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  const std::string_view folders(path);
  size_t start = 0;
  while (start <= folders.size()) {
    // Without a further ':' find gives npos, and min turns that into the end of the string. The
    // last round then sets `start` past the size and ends the loop. For "a:" the second round
    // starts at 2, equal to the size, and still tries the empty last entry.
    const size_t end = std::min(folders.find(':', start), folders.size());
    // An empty entry stands for the current folder.
    std::string candidate(folders.substr(start, end - start));
    candidate = (candidate.empty() ? "." : candidate) + "/" + std::string(name);
    // The check for a regular file matters because a folder normally passes the X_OK test too.
    struct stat st {};
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace vuno::testing
