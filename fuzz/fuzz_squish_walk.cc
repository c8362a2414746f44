// Fuzzes the walk over a Squish data file. Input: 4 bytes of last-run stamp
// (little-endian), one byte (top two bits both set: the threaded build's day table from
// 1970, else one from 2100, small enough to check every cell and cheap to make; the low
// six bits N), then the .SQD bytes. A plain second walk written from the chain rules is
// the oracle for count, damage, writers and day cells, whether the walk copies the bytes
// out in large or small reads, views them in memory or maps a real file; a run whose
// reads fail from the N-th on (N > 0) may only count what the whole walk counts.
// Every way is walked again as a run with a web report does, reading the newer
// messages' texts for the extra tally: that walk must count what the plain one does,
// and the extra tally must have counted each of its newer messages once.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/byte_source.h"
#include "common/le_bytes.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/walk_fuzz_support.h"
#include "platform/mapped_file.h"
#include "scan/day_tally.h"
#include "scan/extra_tally.h"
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
constexpr size_t kFrameBytes = 200;  // frame header, and the message header up to the arrival stamp

struct Expected {
  int32_t count = 0;
  bool damaged = false;
  uint64_t frames_read = 0;
  uint64_t tallied = 0;
  std::vector<std::pair<std::string, uint64_t>> writers;  // first-met order
  std::unordered_map<int64_t, uint64_t> cells;            // cell index -> count
  uint64_t cells_total = 0;
};

Expected ReferenceWalk(const std::vector<unsigned char>& d, uint32_t last_run, int base_year) {
  Expected e;
  if (d.size() < 8) {
    e.damaged = true;
    return e;
  }
  e.count = static_cast<int32_t>(LoadLe32(&d[4]));
  if (e.count == 0) return e;
  if (d.size() < 108) {
    e.damaged = true;
    return e;
  }
  int32_t offset = static_cast<int32_t>(LoadLe32(&d[104]));
  if (offset == 0) {
    e.damaged = true;
    return e;
  }
  std::unordered_set<int32_t> seen;
  std::unordered_map<std::string, size_t> writer_at;
  const int64_t table_cells = int64_t{vuno::scan::kLastTableYear - base_year + 1} * 12 * 31;
  while (offset != 0) {
    if (offset < 0 || !seen.insert(offset).second || uint64_t(offset) + kFrameBytes > d.size()) {
      e.damaged = true;
      break;
    }
    ++e.frames_read;
    const unsigned char* frame = &d[static_cast<size_t>(offset)];
    offset = static_cast<int32_t>(LoadLe32(frame + 4));
    const uint32_t arrived = LoadLe32(frame + 196);
    const uint32_t stamp = (arrived >> 16) | (arrived << 16);
    if (stamp <= last_run) continue;
    ++e.tallied;
    const int year = static_cast<int>((arrived >> 9) & 0x7F) + 80;
    const int month = static_cast<int>((arrived >> 5) & 0x0F);
    const int day = static_cast<int>(arrived & 0x1F);
    const int64_t cell = (int64_t{year - base_year} * 12 + (month - 1)) * 31 + (day - 1);
    if (cell >= 0 && cell < table_cells) {
      ++e.cells[cell];
      ++e.cells_total;
    }
    const unsigned char* from = frame + 32;
    std::string name;
    if (from[0] < 0x20 || from[0] > 0x7E) {
      name = vuno::scan::kNoName;
    } else {
      size_t length = 0;
      while (length < 36 && from[length] != 0) ++length;
      name.assign(reinterpret_cast<const char*>(from), length);
    }
    auto [it, added] = writer_at.emplace(name, e.writers.size());
    if (added) e.writers.emplace_back(name, 0);
    ++e.writers[it->second].second;
  }
  return e;
}



uint64_t SumCells(const vuno::scan::DayTally& days) {
  uint64_t sum = 0;
  for (int year = days.baseYear(); year <= vuno::scan::kLastTableYear; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= 31; ++day) sum += days.Cell(year, month, day);
    }
  }
  return sum;
}


struct Walked {
  vuno::scan::WalkResult result;
  vuno::scan::WriterList writers;
  vuno::scan::DayTally days;
  std::unique_ptr<vuno::scan::ExtraTally> extra;  // only for the walk of a web run
};

Walked Walk(vuno::ByteSource& source, uint32_t last_run, int base_year, bool web) {
  Walked w{{}, {}, vuno::scan::DayTally(base_year), nullptr};
  if (web) {
    w.extra = std::make_unique<vuno::scan::ExtraTally>();
    w.extra->UseWriterList(&w.writers);
    w.extra->AreaBegun("area.SQD");
  }
  w.result = vuno::scan::WalkSquishData(source, last_run, w.writers, w.days, w.extra.get());
  if (web) {
    w.extra->AreaEnded(w.result.count, w.result.damaged);
    w.extra->ScanEnded();
    w.extra->Finish();
  }
  return w;
}

template <size_t Width>
uint64_t SumTotals(const vuno::scan::TextTally<Width>& table) {
  uint64_t sum = 0;
  for (const auto& [text, total] : table.Entries()) sum += total;
  return sum;
}

// What the extra tally counted of the newer messages the walk tallied.
void CheckExtra(const Walked& w) {
  const vuno::scan::ExtraTally& extra = *w.extra;
  const uint64_t tallied = SumCounts(w.writers);
  VUNO_FUZZ_CHECK(extra.areas().size() == 1);
  VUNO_FUZZ_CHECK(extra.areas()[0].newer == tallied);
  VUNO_FUZZ_CHECK(SumTotals(extra.receivers()) == tallied);
  VUNO_FUZZ_CHECK(SumTotals(extra.subjects()) == tallied);
  uint64_t dated = 0;
  for (const uint64_t n : extra.hours()) dated += n;
  VUNO_FUZZ_CHECK(dated + extra.undated() == tallied);
  uint64_t by_weekday = 0;
  for (const uint64_t n : extra.weekdays()) by_weekday += n;
  VUNO_FUZZ_CHECK(by_weekday == dated);
  for (const vuno::scan::WriterLines& lines : extra.lines()) VUNO_FUZZ_CHECK(lines.quoted <= lines.lines);
  uint64_t busiest = 0;
  for (const vuno::scan::AreaWriter& writer : extra.areas()[0].writers) busiest += writer.messages;
  VUNO_FUZZ_CHECK(busiest <= tallied);
}

void CheckAgainst(const Walked& w, const Expected& expected) {
  VUNO_FUZZ_CHECK(w.result.count == expected.count);
  VUNO_FUZZ_CHECK(w.result.damaged == expected.damaged);
  const uint64_t tallied = SumCounts(w.writers);
  VUNO_FUZZ_CHECK(tallied == expected.tallied);
  VUNO_FUZZ_CHECK(tallied <= expected.frames_read);
  CheckWriters(w.writers, expected.writers);
  // Summing the long table every time would cost more than the walk itself.
  const int base_year = w.days.baseYear();
  if (base_year == kLateBaseYear) VUNO_FUZZ_CHECK(SumCells(w.days) == expected.cells_total);
  CheckCells(w.days, expected.cells);
}


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const uint32_t last_run = LoadLe32(data);
  const int base_year = (data[4] & 0xC0) == 0xC0 ? kThreadedBaseYear : kLateBaseYear;
  const size_t fail_from = data[4] & 0x3F;
  const std::vector<unsigned char> sqd(data + 5, data + size);
  const Expected expected = ReferenceWalk(sqd, last_run, base_year);

  // Reads barely larger than a frame, so the walk refills its block often.
  for (const bool web : {false, true}) {
    vuno::fuzz::WalkEveryWay(
        sqd, "area.SQD", 212, fail_from,
        [&](vuno::ByteSource& source) { return Walk(source, last_run, base_year, web); },
        [&](const Walked& w) {
          CheckAgainst(w, expected);
          if (web) CheckExtra(w);
        },
        [](const Walked& cut, const Walked& whole) { CheckCut(cut, whole); });
  }
  return 0;
}
