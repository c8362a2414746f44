// What the fuzz targets of the two area walks share: the byte sources they walk
// through, and the checks of a walk whose reads failed part way.
#pragma once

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
#include "fuzz/fuzz_check.h"
#include "platform/mapped_file.h"
#include "scan/day_tally.h"
#include "scan/writer_list.h"
#include "testing/temp_dir.h"

namespace vuno::fuzz {

// The bytes in memory, read the ways the walks know: copies of the source's preferred
// size, or views in place; from the `fail_from`-th read or view on (1-based; 0 never)
// nothing is delivered.
class TestSource : public ByteSource {
 public:
  TestSource(const std::vector<unsigned char>& bytes, bool views, size_t read_size, size_t fail_from)
      : bytes_(bytes), views_(views), read_size_(read_size), fail_from_(fail_from) {}
  size_t ReadAt(uint64_t offset, unsigned char* dst, size_t n) override {
    if (Failed() || offset >= bytes_.size()) return 0;
    const size_t got = static_cast<size_t>(std::min<uint64_t>(n, bytes_.size() - offset));
    std::memcpy(dst, bytes_.data() + offset, got);
    return got;
  }
  size_t PreferredReadSize() const override { return read_size_; }
  bool has_views() const override { return views_; }
  const unsigned char* View(uint64_t offset, size_t n) override {
    if (Failed() || offset > bytes_.size() || n > bytes_.size() - offset) return nullptr;
    return bytes_.data() + offset;
  }
  std::optional<uint64_t> Size() override { return bytes_.size(); }

 private:
  bool Failed() { return fail_from_ != 0 && ++calls_ >= fail_from_; }

  const std::vector<unsigned char>& bytes_;
  bool views_;
  size_t read_size_;
  size_t fail_from_;
  size_t calls_ = 0;
};

// The file as the programs open it: a real file named `name` behind a memory map.
inline std::unique_ptr<ByteSource> MappedCopy(const std::vector<unsigned char>& bytes, const std::string& name) {
  static const testing::TempDir dir;
  dir.WriteFile(name, bytes);
  bool not_found = false;
  std::unique_ptr<ByteSource> file = platform::MappedFile::Open(dir.Path(name), &not_found);
  VUNO_FUZZ_CHECK(file != nullptr);
  return file;
}

inline uint64_t SumCounts(const scan::WriterList& writers) {
  uint64_t sum = 0;
  for (const scan::WriterEntry& entry : writers.entries()) sum += entry.msgCount;
  return sum;
}

// The writers in first-met order with their counts, as the oracle lists them.
inline void CheckWriters(const scan::WriterList& writers,
                         const std::vector<std::pair<std::string, uint64_t>>& expected) {
  VUNO_FUZZ_CHECK(writers.writerCount() == expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const scan::WriterEntry& entry = writers.entries()[i];
    VUNO_FUZZ_CHECK(entry.Name() == expected[i].first);
    VUNO_FUZZ_CHECK(entry.msgCount == expected[i].second);
  }
}

// A walk whose reads failed counted a prefix of what the whole walk counts, and all of
// it unless it says it is damaged.
template <typename Walked>
void CheckCut(const Walked& cut, const Walked& whole) {
  if (!cut.result.damaged) {
    VUNO_FUZZ_CHECK(cut.result.count == whole.result.count);
    VUNO_FUZZ_CHECK(SumCounts(cut.writers) == SumCounts(whole.writers));
  }
  VUNO_FUZZ_CHECK(cut.writers.writerCount() <= whole.writers.writerCount());
  for (size_t i = 0; i < cut.writers.entries().size(); ++i) {
    const scan::WriterEntry& entry = cut.writers.entries()[i];
    VUNO_FUZZ_CHECK(entry.Name() == whole.writers.entries()[i].Name());
    VUNO_FUZZ_CHECK(entry.msgCount <= whole.writers.entries()[i].msgCount);
  }
}

// The day cells the oracle counted (cell index from the table's first day -> count).
inline void CheckCells(const scan::DayTally& days, const std::unordered_map<int64_t, uint64_t>& cells) {
  const int base_year = days.baseYear();
  for (const auto& [cell, count] : cells) {
    const int year = static_cast<int>(cell / (12 * 31)) + base_year;
    const int month = static_cast<int>(cell / 31 % 12) + 1;
    const int day = static_cast<int>(cell % 31) + 1;
    VUNO_FUZZ_CHECK(days.Cell(year, month, day) == count);
  }
}

// Walks `bytes` every way the programs and a failing disk give them: copied whole, in
// reads of `small_read` bytes, as views in memory and as a real mapped file named
// `file_name`, each checked by `check`; then, with `fail_from` > 0, with the reads and
// views failing from that one on, each checked against the whole walk by `check_cut`.
template <typename WalkFn, typename CheckFn, typename CutFn>
void WalkEveryWay(const std::vector<unsigned char>& bytes, const std::string& file_name, size_t small_read,
                  size_t fail_from, WalkFn walk, CheckFn check, CutFn check_cut) {
  MemoryByteSource memory(bytes);
  const auto whole = walk(memory);
  check(whole);
  TestSource small_reads(bytes, false, small_read, 0);
  check(walk(small_reads));
  TestSource views(bytes, true, 0, 0);
  check(walk(views));
  const std::unique_ptr<ByteSource> mapped = MappedCopy(bytes, file_name);
  check(walk(*mapped));
  if (fail_from > 0) {
    TestSource failing_reads(bytes, false, small_read, fail_from);
    check_cut(walk(failing_reads), whole);
    TestSource failing_views(bytes, true, 0, fail_from);
    check_cut(walk(failing_views), whole);
  }
}

}  // namespace vuno::fuzz
