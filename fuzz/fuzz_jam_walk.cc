// Fuzzes the walk over a JAM header file. Input: 4 bytes of last-run stamp
// (little-endian), one byte (top two bits both set: the threaded build's day table from
// 1970, else one from 2100; the low six bits N), then the .JHR bytes. A plain second walk
// written from the header rules, with its own calendar arithmetic, is the oracle for
// count, damage, writers and day cells, whether the walk copies the bytes out in large
// or small reads, views them in memory or maps a real file; a run whose reads fail from
// the N-th on (N > 0) may only count what the whole walk counts, and says it is damaged.
// A walk as a run with a web report does it, reading the texts, must count the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/byte_source.h"
#include "common/le_bytes.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/walk_fuzz_support.h"
#include "platform/mapped_file.h"
#include "scan/day_tally.h"
#include "scan/extra_tally.h"
#include "scan/jam/jam_walk.h"
#include "scan/squish/squish_walk.h"
#include "scan/writer_list.h"
#include "testing/temp_dir.h"

namespace {

using vuno::LoadLe32;
using vuno::fuzz::CheckCells;
using vuno::fuzz::CheckCut;
using vuno::fuzz::CheckWriters;
using vuno::fuzz::SumCounts;

constexpr int kThreadedBaseYear = 70;
constexpr int kLateBaseYear = 200;

struct Expected {
  int64_t count = 0;
  bool damaged = false;
  uint64_t tallied = 0;
  std::vector<std::pair<std::string, uint64_t>> writers;  // first-met order
  std::unordered_map<int64_t, uint64_t> cells;            // cell index -> count
};

struct Fields {
  int year, month, day, hour, minute, second;
};

// Seconds since 1970 as calendar fields, counted a year and a month at a time.
Fields Calendar(uint32_t seconds) {
  uint64_t days = seconds / 86400;
  int year = 1970;
  auto leap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
  while (days >= (leap(year) ? 366u : 365u)) days -= leap(year++) ? 366 : 365;
  static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int month = 1;
  for (;; ++month) {
    const uint64_t in_month = static_cast<uint64_t>(kMonthDays[month - 1] + (month == 2 && leap(year) ? 1 : 0));
    if (days < in_month) break;
    days -= in_month;
  }
  const uint32_t rest = seconds % 86400;
  return {year, month, static_cast<int>(days) + 1, static_cast<int>(rest / 3600),
          static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60)};
}

Expected ReferenceWalk(const std::vector<unsigned char>& d, uint32_t last_run, int base_year) {
  Expected e;
  if (d.size() < 1024 || std::memcmp(d.data(), "JAM", 4) != 0) {
    e.damaged = true;
    return e;
  }
  std::unordered_map<std::string, size_t> writer_at;
  const int64_t table_cells = int64_t{vuno::scan::kLastTableYear - base_year + 1} * 12 * 31;
  size_t at = 1024;
  while (at < d.size()) {
    if (d.size() - at < 76 || std::memcmp(&d[at], "JAM", 4) != 0) {
      e.damaged = true;
      break;
    }
    const uint64_t end = uint64_t{at} + 76 + LoadLe32(&d[at + 8]);
    if (end > d.size()) {
      e.damaged = true;
      break;
    }
    std::optional<std::string> sender;
    size_t sub = at + 76;
    bool sound = true;
    while (sub < end) {
      if (end - sub < 8 || LoadLe32(&d[sub + 4]) > end - sub - 8) {
        sound = false;
        break;
      }
      const uint32_t length = LoadLe32(&d[sub + 4]);
      if (!sender && vuno::LoadLe16(&d[sub]) == 2) sender.emplace(d.begin() + sub + 8, d.begin() + sub + 8 + length);
      sub += 8 + length;
    }
    if (!sound) {
      e.damaged = true;
      break;
    }
    const bool deleted = (LoadLe32(&d[at + 52]) & 0x80000000u) != 0;
    const uint32_t processed = LoadLe32(&d[at + 44]);
    const uint32_t date = processed != 0 ? processed : LoadLe32(&d[at + 36]);
    at = static_cast<size_t>(end);
    if (deleted) continue;
    ++e.count;
    const Fields f = Calendar(date);
    if (f.year < 1980) continue;
    const uint32_t stamp = static_cast<uint32_t>(f.year - 1980) << 25 | static_cast<uint32_t>(f.month) << 21 |
                           static_cast<uint32_t>(f.day) << 16 | static_cast<uint32_t>(f.hour) << 11 |
                           static_cast<uint32_t>(f.minute) << 5 | static_cast<uint32_t>(f.second / 2);
    if (stamp <= last_run) continue;
    ++e.tallied;
    const int64_t cell = (int64_t{f.year - 1900 - base_year} * 12 + (f.month - 1)) * 31 + (f.day - 1);
    if (cell >= 0 && cell < table_cells) ++e.cells[cell];
    std::string name(sender.value_or(""));
    name = name.substr(0, std::min<size_t>(36, name.find('\0')));
    if (name.empty() || static_cast<unsigned char>(name[0]) < 0x20 || static_cast<unsigned char>(name[0]) > 0x7E) {
      name = vuno::scan::kNoName;
    }
    auto [it, added] = writer_at.emplace(name, e.writers.size());
    if (added) e.writers.emplace_back(name, 0);
    ++e.writers[it->second].second;
  }
  return e;
}




struct Walked {
  vuno::scan::JamWalkResult result;
  vuno::scan::WriterList writers;
  vuno::scan::DayTally days;
};

Walked Walk(vuno::ByteSource& source, uint32_t last_run, int base_year) {
  Walked w{{}, {}, vuno::scan::DayTally(base_year)};
  w.result = vuno::scan::WalkJamHeaders(source, last_run, w.writers, w.days);
  return w;
}

void CheckAgainst(const Walked& w, const Expected& expected) {
  VUNO_FUZZ_CHECK(w.result.count == expected.count);
  VUNO_FUZZ_CHECK(w.result.damaged == expected.damaged);
  VUNO_FUZZ_CHECK(SumCounts(w.writers) == expected.tallied);
  CheckWriters(w.writers, expected.writers);
  CheckCells(w.days, expected.cells);
}


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const uint32_t last_run = LoadLe32(data);
  const int base_year = (data[4] & 0xC0) == 0xC0 ? kThreadedBaseYear : kLateBaseYear;
  const size_t fail_from = data[4] & 0x3F;
  const std::vector<unsigned char> jhr(data + 5, data + size);
  const Expected expected = ReferenceWalk(jhr, last_run, base_year);

  // Reads barely larger than a header, so the walk refills its block often.
  vuno::fuzz::WalkEveryWay(
      jhr, "area.JHR", 90, fail_from, [&](vuno::ByteSource& source) { return Walk(source, last_run, base_year); },
      [&](const Walked& w) { CheckAgainst(w, expected); },
      [](const Walked& cut, const Walked& whole) {
        CheckCut(cut, whole);
        VUNO_FUZZ_CHECK(cut.result.count <= whole.result.count);
      });

  // With the extra tally of the web reports the walk counts the same, and hands it
  // every newer message once. The input's bytes stand for the .JDT too, read in copies
  // of small reads: the texts the headers point at are whatever lies there, and a
  // header may claim any length of text.
  vuno::scan::ExtraTally extra;
  vuno::MemoryByteSource again(jhr);
  vuno::fuzz::TestSource texts(jhr, false, 90, 0);
  Walked with_extra{{}, {}, vuno::scan::DayTally(base_year)};
  extra.UseWriterList(&with_extra.writers);
  extra.AreaBegun("area.JHR");
  with_extra.result =
      vuno::scan::WalkJamHeaders(again, last_run, with_extra.writers, with_extra.days, &extra, &texts);
  extra.AreaEnded(with_extra.result.count, with_extra.result.damaged);
  extra.ScanEnded();
  extra.Finish();
  CheckAgainst(with_extra, expected);
  VUNO_FUZZ_CHECK(extra.areas().size() == 1 && extra.areas()[0].newer == expected.tallied);
  for (const vuno::scan::WriterLines& lines : extra.lines()) VUNO_FUZZ_CHECK(lines.quoted <= lines.lines);
  uint64_t received = 0;
  for (const auto& [to, total] : extra.receivers().Entries()) {
    VUNO_FUZZ_CHECK(to.size() <= vuno::scan::kReceiverBytes && to.find('\0') == std::string_view::npos);
    received += total;
  }
  VUNO_FUZZ_CHECK(received == expected.tallied);
  return 0;
}
