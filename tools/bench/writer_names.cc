// Name lists are small on purpose: combinations of them and a middle initial
// give well over 100,000 distinct names before a number has to be appended.

#include "tools/bench/writer_names.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vuno::bench {
namespace {

// The size must match the number of strings: a larger one would leave null pointers, from which
// PlainName cannot build a string. Entries must also differ, or PlainName would repeat names.
constexpr std::array<const char*, 60> kFirst = {
    "Andreas", "Bernd",   "Claudia", "Dieter",  "Elke",    "Frank",   "Gabi",    "Heinz",
    "Ingrid",  "Juergen", "Karin",   "Lothar",  "Monika",  "Norbert", "Olaf",    "Petra",
    "Rainer",  "Sabine",  "Thomas",  "Ute",     "Volker",  "Werner",  "Yvonne",  "Zoran",
    "Alice",   "Brian",   "Carol",   "David",   "Emily",   "Fred",    "George",  "Helen",
    "Ian",     "Julia",   "Kevin",   "Laura",   "Martin",  "Nancy",   "Oscar",   "Paula",
    "Quentin", "Rachel",  "Steve",   "Tina",    "Ulrich",  "Victor",  "Wendy",   "Xaver",
    "Anna",    "Boris",   "Dmitri",  "Elena",   "Igor",    "Katja",   "Natasha", "Sergei",
    "Tanja",   "Vadim",   "Jan",     "Pieter"};

constexpr std::array<const char*, 80> kLast = {
    "Mueller",  "Schmidt",  "Schneider", "Fischer",  "Weber",    "Meyer",    "Wagner",
    "Becker",   "Schulz",   "Hoffmann",  "Koch",     "Richter",  "Klein",    "Wolf",
    "Schroeder", "Neumann", "Schwarz",   "Braun",    "Zimmermann", "Krueger", "Hartmann",
    "Lange",    "Werner",   "Krause",    "Lehmann",  "Koehler",  "Herrmann", "Walter",
    "Smith",    "Johnson",  "Williams",  "Brown",    "Jones",    "Miller",   "Davis",
    "Wilson",   "Anderson", "Taylor",    "Thomas",   "Moore",    "Martin",   "Jackson",
    "Thompson", "White",    "Harris",    "Clark",    "Lewis",    "Walker",   "Young",
    "Allen",    "King",     "Wright",    "Scott",    "Green",    "Baker",    "Adams",
    "Nelson",   "Hill",     "Campbell",  "Mitchell", "Roberts",  "Carter",   "Phillips",
    "Evans",    "Turner",   "Torres",    "Parker",   "Collins",  "Edwards",  "Stewart",
    "Ivanov",   "Petrov",   "Smirnov",   "Kuznetsov", "Popov",   "Jansen",   "de Vries",
    "van Dijk", "Bakker",   "Visser"};

// Reads k as mixed digits: first name, last name, initial, then a number, so different k give
// different names. With 60 * 80 = 4800 pairs, k = 0 is "Andreas Mueller", 60 is "Andreas Schmidt",
// 4800 is "Andreas A. Mueller" and 129600 is "Andreas Mueller 1".
std::string PlainName(int64_t k) {
  const int64_t pairs = static_cast<int64_t>(kFirst.size() * kLast.size());
  std::string name = kFirst[k % kFirst.size()];
  // 27 choices: no initial, or A to Z.
  const int64_t initial = (k / pairs) % 27;
  if (initial > 0) {
    name += ' ';
    name += static_cast<char>('A' + initial - 1);
    name += '.';
  }
  name += ' ';
  name += kLast[(k / kFirst.size()) % kLast.size()];
  if (k >= pairs * 27) {
    name += ' ';
    name += std::to_string(k / (pairs * 27));
  }
  return name;
}

// None of these can come out of PlainName: the list has no "John" and no "Doe".
const std::vector<std::string>& AwkwardNames() {
  static const std::vector<std::string> names = {
      std::string(),
      "\x8E" "rger Hans",
      "Maximilian Bartholomew Fitzgerald Ox",  // exactly 36 bytes, no terminator
      " Leading Blank",
      "Trailing Blank ",
      "John Doe",
      "JOHN DOE",
      "J\x94rg M\x81ller",
      "[Square] Brackets",
  };
  return names;
}

// Fisher-Yates from the end: each step swaps the last open place with one drawn from the first i.
// The callers share one generator, so an added draw or a changed call order alters all later
// results.
template <typename T>
void Shuffle(std::vector<T>& items, BenchRandom& random) {
  for (size_t i = items.size(); i > 1; --i) {
    std::swap(items[i - 1], items[random.Below(i)]);
  }
}

}  // namespace

std::vector<std::string> MakeWriterNames(int count, BenchRandom& random) {
  std::vector<std::string> names;
  names.reserve(count);
  for (int k = 0; k < count; ++k) names.push_back(PlainName(k));
  Shuffle(names, random);
  const auto& awkward = AwkwardNames();
  // Nine awkward names need a count of at least 36. They replace the plain names at indexes 2, 4,
  // ... 18, so the total stays the same and the two busiest writers keep plain names.
  if (count >= static_cast<int>(awkward.size()) * 4) {
    // Busy enough to be ranked, but never the busiest writer.
    for (size_t i = 0; i < awkward.size(); ++i) names[2 + i * 2] = awkward[i];
  }
  return names;
}

std::vector<uint32_t> MakeWriterSequence(int64_t total, int writers, double exponent,
                                         BenchRandom& random) {
  std::vector<double> weight(writers);
  double sum = 0;
  // The assignment inside the sum stores each weight while adding it up.
  for (int k = 0; k < writers; ++k) sum += weight[k] = 1.0 / std::pow(k + 1.0, exponent);
  const int64_t extra = total - writers;
  std::vector<int64_t> share(writers);
  int64_t given = 0;
  for (int k = 0; k < writers; ++k) {
    // The 1 guarantees each writer a message; rounding down keeps the shares from exceeding the
    // total. For total 10, 3 writers and exponent 1, the 7 extra messages split into 3, 1 and 1,
    // giving shares 4, 2 and 2.
    share[k] = 1 + static_cast<int64_t>(std::floor(static_cast<double>(extra) * weight[k] / sum));
    given += share[k];
  }
  // Hands out what rounding left over, one each from the busiest writer on. In the example 2
  // remain, so the shares become 5, 3 and 2.
  for (int k = 0; given < total; k = (k + 1) % writers, ++given) ++share[k];

  std::vector<uint32_t> sequence;
  sequence.reserve(total);
  for (int k = 0; k < writers; ++k) sequence.insert(sequence.end(), share[k], k);
  Shuffle(sequence, random);
  return sequence;
}

std::vector<std::string> MakeUserNames(int count, int overlap_percent,
                                       const std::vector<std::string>& writer_names,
                                       BenchRandom& random) {
  const int writers = static_cast<int>(writer_names.size());
  // Widened to 64 bits so that count times percent cannot overflow an int. The percentage must not
  // pass 100, or more names than `count` would be returned.
  const int shared = std::min(writers, static_cast<int>(int64_t{count} * overlap_percent / 100));
  std::vector<std::string> users;
  users.reserve(count);
  // Ranks grow with the square of j: many busy writers, some quiet ones.
  int64_t rank = -1;
  for (int j = 0; j < shared; ++j) {
    // With 64 writers and 4 shared names, the wanted ranks are 0, 4, 16 and 36. When nothing is
    // shared the loop does not run, so there is no division by zero.
    const int64_t want = static_cast<int64_t>(static_cast<double>(j) * j / shared / shared * writers);
    // rank + 1 prevents picking a writer twice, and the upper limit leaves enough ranks for the
    // names still to come. If all 3 of 3 writers are shared, the ranks are 0, 1 and 2, although
    // the squares alone would give 0, 0 and 1.
    rank = std::min<int64_t>(std::max(rank + 1, want), writers - 1 - (shared - 1 - j));
    users.push_back(writer_names[rank]);
  }
  // Writer names never end in " (local)", so these never meet a writer.
  for (int j = shared; j < count; ++j) users.push_back(PlainName(j).append(" (local)"));
  Shuffle(users, random);
  return users;
}

// An empty field is treated like one starting with NUL and gets the shared name, as does a first
// byte such as 0x8E. A leading blank is printable, so that name is kept with its blank.
std::string TalliedName(const std::string& from_field) {
  const unsigned char first = from_field.empty() ? 0 : static_cast<unsigned char>(from_field[0]);
  if (first < 0x20 || first > 0x7E) return "This user has NoName";
  std::string name = from_field.substr(0, 36);
  // Without a NUL, find returns npos and the whole cut name is kept.
  return name.substr(0, name.find('\0'));
}

}  // namespace vuno::bench
