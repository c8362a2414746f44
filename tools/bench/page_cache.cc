// vuno-bench-page-cache: the page-cache side of the cold benchmarks.
//   drop FILE...                  writes back and drops the files' pages from the page
//                                 cache, then checks with mincore that none is left;
//                                 exits 1 when pages stay (dirty, mapped or locked)
//   resident FILE...              prints the share of each file's pages in the cache
//   read [--readers N] FILE...    reads every file whole, N readers at once (8), and
//                                 prints the bytes and seconds: the storage's own pace,
//                                 the yardstick of a scan from a cold cache
// A FILE written @LIST stands for the files named in LIST, one a line (a board of
// *.MSG areas has more files than a command line holds). Dropping clean pages needs
// no privileges.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: vuno-bench-page-cache drop FILE...\n"
    "       vuno-bench-page-cache resident FILE...\n"
    "       vuno-bench-page-cache read [--readers N] FILE...\n";

struct Residency {
  bool ok = false;
  uint64_t pages = 0;
  uint64_t resident = 0;
};

Residency PagesResident(int fd) {
  Residency r;
  struct stat st {};
  if (fstat(fd, &st) != 0) return r;
  const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  r.pages = (size + page - 1) / page;
  r.ok = true;
  if (size == 0) return r;
  void* map = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) {
    r.ok = false;
    return r;
  }
  std::vector<unsigned char> in_core(r.pages);
  if (mincore(map, size, in_core.data()) != 0) r.ok = false;
  for (const unsigned char c : in_core) r.resident += c & 1;
  munmap(map, size);
  return r;
}

int Drop(const std::vector<std::string>& files) {
  int status = 0;
  for (const std::string& file : files) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      std::fprintf(stderr, "vuno-bench-page-cache: %s: %s\n", file.c_str(), std::strerror(errno));
      status = 1;
      continue;
    }
    // Dirty pages are not dropped: a freshly written board is written back first.
    Residency left;
    for (int attempt = 0; attempt < 3; ++attempt) {
      fdatasync(fd);
      posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
      left = PagesResident(fd);
      if (left.ok && left.resident == 0) break;
    }
    if (!left.ok || left.resident != 0) {
      std::fprintf(stderr, "vuno-bench-page-cache: %s: %llu of %llu pages still cached\n",
                   file.c_str(), static_cast<unsigned long long>(left.resident),
                   static_cast<unsigned long long>(left.pages));
      status = 1;
    }
    close(fd);
  }
  return status;
}

int Resident(const std::vector<std::string>& files) {
  int status = 0;
  for (const std::string& file : files) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    const Residency r = fd < 0 ? Residency{} : PagesResident(fd);
    if (fd >= 0) close(fd);
    if (!r.ok) {
      std::fprintf(stderr, "vuno-bench-page-cache: %s: cannot look\n", file.c_str());
      status = 1;
      continue;
    }
    std::printf("%s %llu of %llu pages cached\n", file.c_str(),
                static_cast<unsigned long long>(r.resident), static_cast<unsigned long long>(r.pages));
  }
  return status;
}

// Each reader takes the next file not yet taken and reads it to its end.
int Read(const std::vector<std::string>& files, int readers) {
  std::atomic<size_t> next{0};
  std::atomic<uint64_t> bytes{0};
  std::atomic<int> failures{0};
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> pool;
  for (int r = 0; r < readers; ++r) {
    pool.emplace_back([&] {
      std::vector<char> buffer(size_t{1} << 20);
      for (size_t i; (i = next.fetch_add(1)) < files.size();) {
        const int fd = open(files[i].c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
          ++failures;
          continue;
        }
        for (;;) {
          const ssize_t n = read(fd, buffer.data(), buffer.size());
          if (n < 0 && errno == EINTR) continue;
          if (n < 0) ++failures;
          if (n <= 0) break;
          bytes += static_cast<uint64_t>(n);
        }
        close(fd);
      }
    });
  }
  for (std::thread& t : pool) t.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("read %llu bytes of %zu files with %d readers in %.4f s\n",
              static_cast<unsigned long long>(bytes.load()), files.size(), readers, seconds);
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string_view verb = argv[1];
  int readers = 8;
  std::vector<std::string> files;
  for (int i = 2; i < argc; ++i) {
    if (verb == "read" && std::string_view(argv[i]) == "--readers" && i + 1 < argc) {
      readers = std::max(1, std::atoi(argv[++i]));
    } else if (argv[i][0] == '@') {
      std::ifstream list(argv[i] + 1);
      for (std::string line; std::getline(list, line);) {
        if (!line.empty()) files.push_back(line);
      }
    } else {
      files.emplace_back(argv[i]);
    }
  }
  if (verb == "drop") return Drop(files);
  if (verb == "resident") return Resident(files);
  if (verb == "read") return Read(files, readers);
  std::fputs(kUsage, stderr);
  return 2;
}
