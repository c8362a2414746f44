// Fuzzes the area list: every piece through the base-path clean-up, whose result must
// be a cut of the piece that ends in printable bytes, and the whole list through the
// area scan over made-up data files (by the first byte of the base: 'a' a sound base,
// 'b' a cut one, 'c' a sound one under the lower-case suffix, 'j' a sound JAM base,
// 'k' one under the lower-case suffix, else none), whose reports and counters must
// follow the pieces one by one, with and without StopOnError.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/byte_source.h"
#include "common/local_time.h"
#include "common/text_reader.h"
#include "fuzz/fuzz_check.h"
#include "scan/area_line.h"
#include "scan/area_scan.h"
#include "scan/day_tally.h"
#include "scan/writer_list.h"
#include "testing/jam_builder.h"
#include "testing/squish_builder.h"

namespace {

constexpr int kTableBaseYear = 200;

bool Printable(char c) { return c >= 0x20 && c <= 0x7E; }

void CheckBasePath(const std::string& piece) {
  const std::string path = vuno::scan::AreaBasePath(piece);
  std::string_view stripped(piece);
  stripped = stripped.substr(0, stripped.find('\0'));
  const size_t first = stripped.find_first_not_of(' ');
  stripped = first == std::string_view::npos ? std::string_view() : stripped.substr(first);

  VUNO_FUZZ_CHECK(path.size() <= piece.size());
  VUNO_FUZZ_CHECK(path.size() <= stripped.size());
  VUNO_FUZZ_CHECK(std::string_view(path) == stripped.substr(0, path.size()));
  if (stripped.size() < 3) {
    VUNO_FUZZ_CHECK(path == stripped);
    return;
  }
  // The first byte is never looked at; a cut drops a byte that is not printable; what
  // stays at the end was looked at and found printable.
  VUNO_FUZZ_CHECK(!path.empty());
  if (path.size() < stripped.size()) VUNO_FUZZ_CHECK(!Printable(stripped[path.size()]));
  if (path.size() >= 3) {
    VUNO_FUZZ_CHECK(Printable(path[path.size() - 1]) && Printable(path[path.size() - 2]));
  }
}

struct Bases {
  std::vector<unsigned char> sound;
  std::vector<unsigned char> cut;
  std::vector<unsigned char> jam;  // the same two messages as JAM headers
};

const Bases& MadeBases() {
  static const Bases bases = [] {
    vuno::testing::SquishBuilder builder;
    for (const char* from : {"Anna", "Bob"}) {
      vuno::testing::SquishMessage m;
      m.from = from;
      m.to = "All";
      m.date_arrived = vuno::testing::StoredDate(2105, 3, 4, 12, 0, 0);
      m.text = "Hello\r";
      builder.Add(m);
    }
    const vuno::testing::SquishBase base = builder.Build();
    vuno::testing::JamBuilder jam;
    for (const char* from : {"Anna", "Bob"}) {
      jam.Add(vuno::testing::JamEchoMessage(from, vuno::testing::JamDate(2105, 3, 4, 12, 0, 0)));
    }
    Bases b{base.sqd, base.sqd, jam.Build().jhr};
    b.cut.resize(base.message_frames[1] + 100);
    return b;
  }();
  return bases;
}

class FixedClock : public vuno::Clock {
 public:
  vuno::LocalTime Now() override { return {}; }
  int64_t Seconds() override { return 0; }
};

class Recorder : public vuno::scan::ScanReporter {
 public:
  void AreaOpened(const std::string& path) override { events.push_back("open " + path); }
  void AreaCounted(int64_t count) override { events.push_back("count " + std::to_string(count)); }
  void AreaDamaged(const std::string& path) override { events.push_back("damaged " + path); }
  void AreaFailed(const std::string& path) override { events.push_back("failed " + path); }
  std::vector<std::string> events;
};

std::unique_ptr<vuno::ByteSource> OpenMade(const std::string& path, bool* not_found) {
  const std::string_view suffix = std::string_view(path).substr(path.size() - 4);
  const char kind = path.size() > 4 ? path[0] : '\0';
  *not_found = true;
  if (suffix == ".SQD") {
    if (kind == 'a') return std::make_unique<vuno::MemoryByteSource>(MadeBases().sound);
    if (kind == 'b') return std::make_unique<vuno::MemoryByteSource>(MadeBases().cut);
    // A file that exists but cannot be opened: no second try under ".sqd".
    *not_found = path.size() % 2 == 0;
  } else if (suffix == ".sqd" && kind == 'c') {
    return std::make_unique<vuno::MemoryByteSource>(MadeBases().sound);
  } else if ((suffix == ".JHR" && kind == 'j') || (suffix == ".jhr" && kind == 'k')) {
    return std::make_unique<vuno::MemoryByteSource>(MadeBases().jam);
  }
  return nullptr;
}

struct Expected {
  std::vector<std::string> events;
  vuno::scan::ScanCounters counters;
  uint64_t anna = 0;
  uint64_t bob = 0;
};

// The reports the scan must give for `pieces`, stopping at the first failure if asked.
Expected Expect(const std::vector<std::string>& pieces, bool stop_on_error) {
  Expected e;
  for (const std::string& piece : pieces) {
    ++e.counters.areas_seen;
    const std::string base = vuno::scan::AreaBasePath(piece);
    const char kind = base.empty() ? '\0' : base[0];
    const bool lower_tried = (base.size() + 4) % 2 == 0;
    // The JAM header file is tried only when no Squish data file opens.
    const bool jam = kind == 'j' || kind == 'k';
    if (kind == 'a' || kind == 'b' || (kind == 'c' && lower_tried) || jam) {
      const std::string path = base + (kind == 'c' ? ".sqd" : kind == 'j' ? ".JHR" : kind == 'k' ? ".jhr" : ".SQD");
      e.events.push_back("open " + path);
      e.events.push_back("count 2");
      e.counters.message_total += 2;
      ++e.anna;
      if (kind == 'b') {
        e.events.push_back("damaged " + path);
        ++e.counters.area_errors;
      } else {
        ++e.bob;
      }
      continue;
    }
    e.events.push_back("failed " + base + ".SQD");
    ++e.counters.area_errors;
    if (stop_on_error) break;
  }
  return e;
}

void CheckScan(std::string_view raw, const std::vector<std::string>& pieces, bool stop_on_error) {
  vuno::MemoryByteSource list(std::vector<unsigned char>(raw.begin(), raw.end()));
  vuno::TextReader reader(list);
  FixedClock clock;
  const vuno::scan::ScanInput input{
      .area_list = &reader, .last_run = 0, .stop_on_error = stop_on_error, .open_data_file = OpenMade, .clock = &clock};
  Recorder recorder;
  vuno::scan::WriterList writers;
  // A table of the last years only: small enough to cost nothing per input.
  vuno::scan::DayTally days(kTableBaseYear);
  vuno::scan::ScanCounters counters;
  const vuno::scan::ScanOutcome outcome =
      vuno::scan::ScanAreas(input, recorder, writers, days, counters);

  const Expected e = Expect(pieces, stop_on_error);
  const bool stopped =
      stop_on_error && e.counters.areas_seen > 0 && e.events.back().starts_with("failed ");
  VUNO_FUZZ_CHECK((outcome == vuno::scan::ScanOutcome::kStoppedOnError) == stopped);
  VUNO_FUZZ_CHECK(recorder.events == e.events);
  VUNO_FUZZ_CHECK(counters.areas_seen == e.counters.areas_seen);
  VUNO_FUZZ_CHECK(counters.message_total == e.counters.message_total);
  VUNO_FUZZ_CHECK(counters.area_errors == e.counters.area_errors);
  VUNO_FUZZ_CHECK(counters.duration == 1);
  const uint64_t writer_count = (e.anna > 0 ? 1 : 0) + (e.bob > 0 ? 1 : 0);
  VUNO_FUZZ_CHECK(writers.writerCount() == writer_count);
  if (e.anna > 0) {
    VUNO_FUZZ_CHECK(writers.entries()[0].Name() == "Anna" &&
                    writers.entries()[0].msgCount == e.anna);
  }
  if (e.bob > 0) {
    VUNO_FUZZ_CHECK(writers.entries()[1].Name() == "Bob" && writers.entries()[1].msgCount == e.bob);
  }
  VUNO_FUZZ_CHECK(days.Cell(205, 3, 4) == e.anna + e.bob);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  vuno::MemoryByteSource list(std::vector<unsigned char>(raw.begin(), raw.end()));
  vuno::TextReader reader(list);
  reader.SkipByteOrderMark();  // as the scan reads the list
  std::vector<std::string> pieces;
  std::string piece;
  while (reader.ReadPiece(piece)) {
    CheckBasePath(piece);
    pieces.push_back(piece);
  }
  CheckScan(raw, pieces, false);
  CheckScan(raw, pieces, true);
  return 0;
}
