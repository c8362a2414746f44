// vuno-bench-peak-memory: runs a command and reports its peak memory and wall time.
// Usage: vuno-bench-peak-memory OUT CMD [ARGS...] writes
//   "<max resident KiB> <exit status> <peak anonymous KiB> <peak page tables KiB>
//    <wall seconds>"
// to OUT and exits with the command's status. Resident memory counts the pages of
// mapped files, which are the kernel's page cache; the anonymous pages and the page
// tables are what the process itself holds. Those two are sampled from
// /proc/PID/status every millisecond (0 where the system has no such file). The wall
// time runs from the fork to the command's end, which a pidfd tells at once: timed
// around this wrapper (and the shell and timeout that start it), a run of 10 ms
// measured some 25 ms, and a sleep between samples made the end up to 1 ms late.

#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Sample {
  long anon_kib = 0;
  long page_tables_kib = 0;
};

Sample Look(pid_t pid) {
  Sample s;
  const std::string path = "/proc/" + std::to_string(pid) + "/status";
  FILE* in = std::fopen(path.c_str(), "r");
  if (in == nullptr) return s;
  char line[256];
  while (std::fgets(line, sizeof line, in) != nullptr) {
    long value = 0;
    if (std::sscanf(line, "RssAnon: %ld", &value) == 1) s.anon_kib = value;
    if (std::sscanf(line, "VmPTE: %ld", &value) == 1) s.page_tables_kib = value;
  }
  std::fclose(in);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: vuno-bench-peak-memory OUT COMMAND [ARGS...]\n", stderr);
    return 2;
  }
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  const pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    return 2;
  }
  if (child == 0) {
    execvp(argv[2], argv + 2);
    std::perror(argv[2]);
    _exit(127);
  }
#if defined(SYS_pidfd_open)
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
#else
  const int pidfd = -1;
#endif
  int status = 0;
  rusage usage{};
  Sample peak;
  for (;;) {
    const pid_t done = wait4(child, &status, WNOHANG, &usage);
    if (done == child) break;
    if (done < 0 && errno != EINTR) {
      std::perror("wait4");
      return 2;
    }
    const Sample now = Look(child);
    peak.anon_kib = std::max(peak.anon_kib, now.anon_kib);
    peak.page_tables_kib = std::max(peak.page_tables_kib, now.page_tables_kib);
    if (pidfd >= 0) {
      pollfd ended{pidfd, POLLIN, 0};
      poll(&ended, 1, 1);
    } else {
      const timespec pause{0, 1000000};
      nanosleep(&pause, nullptr);
    }
  }
  timespec end{};
  clock_gettime(CLOCK_MONOTONIC, &end);
  const double seconds =
      static_cast<double>(end.tv_sec - start.tv_sec) + static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9;
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (FILE* out = std::fopen(argv[1], "w")) {
    std::fprintf(out, "%ld %d %ld %ld %.6f\n", usage.ru_maxrss, code, peak.anon_kib,  // KiB on Linux
                 peak.page_tables_kib, seconds);
    std::fclose(out);
  }
  return code;
}
