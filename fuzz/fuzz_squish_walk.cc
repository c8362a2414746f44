// Fuzzes the walk over a Squish data file. Input: 4 bytes of last-run stamp
// (little-endian), one byte (top two bits both set: the threaded build's day table from
// 1970, else one from 2100, small enough to check every cell and cheap to make; the low
// six bits N), then the .SQD bytes. A plain second walk written from the chain rules is
// the oracle for count, damage, writers and day cells; a run whose file fails from its
// N-th read on (N > 0) may only count what the whole walk counts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/byte_source.h"
#include "common/le_bytes.h"
#include "fuzz/fuzz_check.h"
#include "scan/day_tally.h"
#include "scan/squish_walk.h"
#include "scan/writer_list.h"

namespace {

using vuno::LoadLe32;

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

// Delivers the bytes, but from the `fail_from`-th read on (1-based) nothing.
class FailingSource : public vuno::ByteSource {
 public:
  FailingSource(const std::vector<unsigned char>& bytes, size_t fail_from)
      : memory_(bytes), fail_from_(fail_from) {}
  size_t ReadAt(uint64_t offset, unsigned char* dst, size_t n) override {
    if (++reads_ >= fail_from_) return 0;
    return memory_.ReadAt(offset, dst, n);
  }

 private:
  vuno::MemoryByteSource memory_;
  size_t fail_from_;
  size_t reads_ = 0;
};

uint64_t SumCells(const vuno::scan::DayTally& days) {
  uint64_t sum = 0;
  for (int year = days.baseYear(); year <= vuno::scan::kLastTableYear; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= 31; ++day) sum += days.Cell(year, month, day);
    }
  }
  return sum;
}

uint64_t SumCounts(const vuno::scan::WriterList& writers) {
  uint64_t sum = 0;
  for (const vuno::scan::WriterEntry& entry : writers.entries()) sum += entry.msgCount;
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const uint32_t last_run = LoadLe32(data);
  const int base_year = (data[4] & 0xC0) == 0xC0 ? kThreadedBaseYear : kLateBaseYear;
  const size_t fail_from = data[4] & 0x3F;
  const std::vector<unsigned char> sqd(data + 5, data + size);
  const Expected expected = ReferenceWalk(sqd, last_run, base_year);

  vuno::MemoryByteSource source(sqd);
  vuno::scan::WriterList writers;
  vuno::scan::DayTally days(base_year);
  const vuno::scan::WalkResult walk = vuno::scan::WalkSquishData(source, last_run, writers, days);

  VUNO_FUZZ_CHECK(walk.count == expected.count);
  VUNO_FUZZ_CHECK(walk.damaged == expected.damaged);
  const uint64_t tallied = SumCounts(writers);
  VUNO_FUZZ_CHECK(tallied == expected.tallied);
  VUNO_FUZZ_CHECK(tallied <= expected.frames_read);
  VUNO_FUZZ_CHECK(writers.writerCount() == expected.writers.size());
  for (size_t i = 0; i < expected.writers.size(); ++i) {
    const vuno::scan::WriterEntry& entry = writers.entries()[i];
    VUNO_FUZZ_CHECK(entry.Name() == expected.writers[i].first);
    VUNO_FUZZ_CHECK(entry.msgCount == expected.writers[i].second);
  }
  // Summing the long table every time would cost more than the walk itself.
  if (base_year == kLateBaseYear) VUNO_FUZZ_CHECK(SumCells(days) == expected.cells_total);
  for (const auto& [cell, count] : expected.cells) {
    const int year = static_cast<int>(cell / (12 * 31)) + base_year;
    const int month = static_cast<int>(cell / 31 % 12) + 1;
    const int day = static_cast<int>(cell % 31) + 1;
    VUNO_FUZZ_CHECK(days.Cell(year, month, day) == count);
  }

  if (fail_from > 0) {
    FailingSource failing(sqd, fail_from);
    vuno::scan::WriterList cut_writers;
    vuno::scan::DayTally cut_days(base_year);
    const vuno::scan::WalkResult cut =
        vuno::scan::WalkSquishData(failing, last_run, cut_writers, cut_days);
    if (!cut.damaged) {
      VUNO_FUZZ_CHECK(cut.count == walk.count);
      VUNO_FUZZ_CHECK(SumCounts(cut_writers) == tallied);
    }
    // What a cut walk counted is a prefix of the whole walk's tally.
    VUNO_FUZZ_CHECK(cut_writers.writerCount() <= writers.writerCount());
    for (size_t i = 0; i < cut_writers.entries().size(); ++i) {
      const vuno::scan::WriterEntry& entry = cut_writers.entries()[i];
      VUNO_FUZZ_CHECK(entry.Name() == writers.entries()[i].Name());
      VUNO_FUZZ_CHECK(entry.msgCount <= writers.entries()[i].msgCount);
    }
  }
  return 0;
}
