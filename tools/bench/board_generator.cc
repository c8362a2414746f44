// vuno-bench-board: writes a benchmark board (Squish areas, liste.lst,
// user.bbs, vuno.cfg) into a folder, the same bytes for the same flags.
// Run with --help for the flags.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/bench/board_writer.h"

namespace {

// Reads the command line into a BoardShape, passes it with the output folder to WriteBoard and
// prints the totals and the time taken. Values are checked here only for their syntax; ranges and
// format names are left to the shape check inside WriteBoard. The exit status is 0 for success or
// help, 1 when WriteBoard reports an error and 2 when the command line cannot be read.
constexpr const char* kUsage =
    "usage: vuno-bench-board --out DIR [flags]\n"
    "  --areas N          areas (10)\n"
    "  --messages N       messages per area (1000)\n"
    "  --writers N        distinct writer names, Zipf-like shares (200)\n"
    "  --text-bytes N     text bytes per message (1024)\n"
    "  --users N          user.bbs records (500)\n"
    "  --user-overlap P   percent of the users that are writers (50)\n"
    "  --seed N           random seed (1)\n"
    "  --last-run Y-M-DTh:m:s  last run written to vuno.cfg (2022-07-01T12:00:00)\n"
    "  --span-days N      arrival dates of each area span this many days (1825)\n"
    "  --older P          percent of each area that arrived before the last run (20)\n"
    "  --zipf S           writer k writes about 1/k^S of the messages (1)\n"
    "  --shuffle-chain    chains visit the frames in a shuffled order, as in aged bases\n"
    "  --jobs N           writing threads, 0 = one per core (0)\n"
    "  --format F         squish, jam, mixed: every second area JAM, msg: *.MSG\n"
    "                     directories, three: Squish, JAM and *.MSG in turn (squish)\n";

// Leaves `out` untouched on failure. An overflowing number needs no errno test, because strtoll
// then returns its own 64-bit limit, which the range test refuses.
bool ParseInt(std::string_view text, int& out) {
  char* end = nullptr;
  const std::string copy(text);
  const long long v = std::strtoll(copy.c_str(), &end, 10);
  // `end` stops at the first character that is no part of the number, so "12x" is refused. The
  // empty string needs its own test, since `end` then points at the terminator.
  if (copy.empty() || *end != '\0' || v < -2147483647LL || v > 2147483647LL) return false;
  out = static_cast<int>(v);
  return true;
}

bool ParseMoment(const std::string& text, vuno::bench::BoardMoment& m) {
  char tail = 0;
  // The extra %c catches trailing characters: a full match with nothing behind it converts six
  // fields, while "2022-07-01T12:00:00Z" converts seven and is refused.
  return std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d%c", &m.year, &m.month, &m.day, &m.hour,
                     &m.minute, &m.second, &tail) == 6;
}

}  // namespace

int main(int argc, char** argv) {
  vuno::bench::BoardShape shape;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    const std::string_view flag = argv[i];
    if (flag == "--help" || flag == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // Handled before the test for a missing value, so this flag may stand last on the line.
    if (flag == "--shuffle-chain") {
      shape.shuffled_chain = true;
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "vuno-bench-board: %s needs a value\n%s", argv[i], kUsage);
      return 2;
    }
    // Steps past the value, which is why the error messages below name the flag as argv[i - 1].
    const std::string value = argv[++i];
    bool good = true;
    if (flag == "--out") {
      out = value;
    } else if (flag == "--areas") {
      good = ParseInt(value, shape.areas);
    } else if (flag == "--messages") {
      good = ParseInt(value, shape.messages);
    } else if (flag == "--writers") {
      good = ParseInt(value, shape.writers);
    } else if (flag == "--text-bytes") {
      good = ParseInt(value, shape.text_bytes);
    } else if (flag == "--users") {
      good = ParseInt(value, shape.users);
    } else if (flag == "--user-overlap") {
      good = ParseInt(value, shape.user_overlap_percent);
    } else if (flag == "--seed") {
      char* end = nullptr;
      // ParseInt would cut the range to an int; the seed uses all 64 bits.
      shape.seed = std::strtoull(value.c_str(), &end, 10);
      good = !value.empty() && *end == '\0';
    } else if (flag == "--last-run") {
      good = ParseMoment(value, shape.last_run);
    } else if (flag == "--span-days") {
      good = ParseInt(value, shape.span_days);
    } else if (flag == "--older") {
      good = ParseInt(value, shape.older_percent);
    } else if (flag == "--zipf") {
      char* end = nullptr;
      shape.zipf_exponent = std::strtod(value.c_str(), &end);
      good = !value.empty() && *end == '\0';
    } else if (flag == "--jobs") {
      good = ParseInt(value, shape.jobs);
    } else if (flag == "--format") {
      // Any word is taken here; CheckShape refuses the unknown ones.
      shape.format = value;
    } else {
      std::fprintf(stderr, "vuno-bench-board: unknown flag %s\n%s", argv[i - 1], kUsage);
      return 2;
    }
    if (!good) {
      std::fprintf(stderr, "vuno-bench-board: bad value for %s: %s\n", argv[i - 1], value.c_str());
      return 2;
    }
  }
  // Tested after the loop because --out may stand anywhere among the flags.
  if (out.empty()) {
    std::fprintf(stderr, "vuno-bench-board: --out is required\n%s", kUsage);
    return 2;
  }

  // The steady clock does not jump when the system time is set, so the difference is a true
  // duration. It covers the small files as well as the areas.
  const auto start = std::chrono::steady_clock::now();
  const vuno::bench::BoardResult result = vuno::bench::WriteBoard(shape, out);
  if (!result.error.empty()) {
    std::fprintf(stderr, "vuno-bench-board: %s\n", result.error.c_str());
    return 1;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("board %s: %lld messages, %lld newer by %lld writers, %.1f MB of data, %.2f s\n",
              out.c_str(), static_cast<long long>(result.totals.messages),
              static_cast<long long>(result.totals.newer),
              static_cast<long long>(result.totals.newer_writers),
              static_cast<double>(result.totals.data_bytes) / 1e6, seconds);
  return 0;
}
