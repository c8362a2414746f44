// vuno-bench-peak-memory: runs a command and reports its peak resident memory,
// for systems without /usr/bin/time. Usage: vuno-bench-peak-memory OUT CMD [ARGS...]
// writes "<max resident KiB> <exit status>" to OUT and exits with the command's
// status.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: vuno-bench-peak-memory OUT COMMAND [ARGS...]\n", stderr);
    return 2;
  }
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
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("wait4");
      return 2;
    }
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (FILE* out = std::fopen(argv[1], "w")) {
    std::fprintf(out, "%ld %d\n", usage.ru_maxrss, code);  // KiB on Linux
    std::fclose(out);
  }
  return code;
}
