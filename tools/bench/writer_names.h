// The people of a benchmark board: distinct writer names, how many messages each
// writes (a few write most, as in real echo areas), and the board's own users,
// part of whom are writers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/bench/bench_random.h"

namespace vuno::bench {

// `count` distinct names. Most are plain "First Last" names; a handful of
// awkward ones are mixed in at busy ranks (an empty name, one starting with a
// code page 437 letter, one filling all 36 bytes, leading and trailing blanks,
// names that differ only in case, a "[" that a bulletin must escape), so a
// benchmark run also walks the paths real boards take. Index 0 is the busiest
// writer.
std::vector<std::string> MakeWriterNames(int count, BenchRandom& random);

// The writer index of each of `total` messages, in random order: every writer
// has at least one message, and writer k (from 0) gets a share of the rest
// proportional to 1 / (k + 1)^exponent. Needs total >= writers > 0.
std::vector<uint32_t> MakeWriterSequence(int64_t total, int writers, double exponent,
                                         BenchRandom& random);

// `count` user names: about overlap_percent of them are writer names (the
// busiest writers and a spread of quieter ones), the rest are names no writer
// has.
std::vector<std::string> MakeUserNames(int count, int overlap_percent,
                                       const std::vector<std::string>& writer_names,
                                       BenchRandom& random);

// The name as the scan tallies it: cut to 36 bytes at the first NUL, and the
// one shared name for every name that does not start with a printable byte.
std::string TalliedName(const std::string& from_field);

}  // namespace vuno::bench
