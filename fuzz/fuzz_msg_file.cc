// Fuzzes the walk over one message file of a *.MSG area. Input: 4 bytes of last-run
// stamp (little-endian), one byte (bit 0: the file system reports a birth time, given
// by the next 4 bytes as a stamp, else none; bit 1: with the extra tally), then the
// file's bytes. The oracle is written from the format's rules with arithmetic of its
// own: a file shorter than the header is damage and no message; otherwise one message,
// newer by the first date that names a real moment, its writer the from-name. The walk
// over the same file on disk, where no birth time is asked for, gives the same.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "common/le_bytes.h"
#include "fuzz/fuzz_check.h"
#include "platform/message_directory.h"
#include "posting/msgbase/msg/msg_message.h"
#include "scan/day_tally.h"
#include "scan/extra_tally.h"
#include "scan/msg/msg_dates.h"
#include "scan/msg/msg_walk.h"
#include "scan/squish/squish_walk.h"
#include "scan/writer_list.h"
#include "testing/msg_builder.h"
#include "testing/temp_dir.h"

namespace {

using vuno::LoadLe16;
using vuno::LoadLe32;

bool Real(uint16_t date, uint16_t time) {
  const unsigned day = date % 32, month = date / 32 % 16, year = date / 512 + 1980;
  const unsigned hour = time / 2048, minute = time / 32 % 64, half = time % 32;
  return day >= 1 && month >= 1 && month <= 12 && year >= 1985 && hour < 24 && minute < 60 && half < 30;
}

std::optional<uint32_t> Stamp(const unsigned char* p) {
  const uint16_t a = LoadLe16(p), b = LoadLe16(p + 2);
  if (Real(a, b)) return uint32_t{a} << 16 | b;
  if (Real(b, a)) return uint32_t{b} << 16 | a;
  return std::nullopt;
}

struct Walked {
  vuno::scan::MsgWalkResult result;
  vuno::scan::WriterList writers;
  vuno::scan::DayTally days{70};
};

Walked Walk(vuno::MessageDirectory& dir, uint32_t last_run, bool extra) {
  Walked w;
  vuno::scan::ExtraTally tally;
  if (extra) tally.AreaBegun("a/");
  w.result = vuno::scan::WalkMessageDirectory(dir, last_run, w.writers, w.days, extra ? &tally : nullptr);
  if (extra) {
    tally.AreaEnded(w.result.count, w.result.damaged);
    tally.Finish();
  }
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const uint32_t last_run = LoadLe32(data);
  const uint8_t flags = data[4];
  size_t at = 5;
  std::optional<vuno::LocalTime> born;
  if ((flags & 1) != 0) {
    if (size < at + 4) return 0;
    const uint32_t s = LoadLe32(data + at);
    at += 4;
    vuno::LocalTime t;
    t.year = static_cast<int>(s >> 25) + 80;
    t.month = static_cast<int>(s >> 21 & 15) % 12;
    t.mday = static_cast<int>(s >> 16 & 31) % 28 + 1;
    t.hour = static_cast<int>(s >> 11 & 31) % 24;
    t.minute = static_cast<int>(s >> 5 & 63) % 60;
    t.second = static_cast<int>(s & 31) * 2 % 60;
    born = t;
  }
  const bool extra = (flags & 2) != 0;
  const vuno::testing::Bytes file(data + at, data + size);

  vuno::testing::MemoryMessageDirectory dir;
  dir.Add("2.msg", file, 0, born);
  const Walked w = Walk(dir, last_run, extra);

  const bool whole = file.size() >= 190;
  VUNO_FUZZ_CHECK(w.result.damaged == !whole);
  VUNO_FUZZ_CHECK(w.result.count == (whole ? 1 : 0));
  std::optional<uint32_t> stamp;
  if (whole) {
    stamp = Stamp(&file[180]);
    if (!stamp && born) {
      stamp = uint32_t(born->year - 80) << 25 | uint32_t(born->month + 1) << 21 | uint32_t(born->mday) << 16 |
              uint32_t(born->hour) << 11 | uint32_t(born->minute) << 5 | uint32_t(born->second / 2);
    }
    if (!stamp) stamp = Stamp(&file[176]);
    if (!stamp) {
      // The date text: only its shape is checked here, the parse has its own tests.
      const std::optional<uint32_t> text = vuno::scan::AsciiDateStamp(
          std::string_view(reinterpret_cast<const char*>(&file[144]), 20));
      if (text) {
        VUNO_FUZZ_CHECK((*text >> 16 & 31) >= 1 && (*text >> 21 & 15) >= 1 && (*text >> 21 & 15) <= 12);
        VUNO_FUZZ_CHECK((*text >> 11 & 31) < 24 && (*text >> 5 & 63) < 60 && (*text & 31) < 30);
      }
      stamp = text;
    }
  }
  const bool newer = stamp && *stamp > last_run;
  VUNO_FUZZ_CHECK(w.writers.writerCount() == (newer ? 1u : 0u));
  if (newer) {
    const vuno::scan::WriterEntry& e = w.writers.entries()[0];
    std::string_view from(reinterpret_cast<const char*>(file.data()), 36);
    from = vuno::scan::TalliedName(from.substr(0, from.find('\0')));
    VUNO_FUZZ_CHECK(e.Name() == from);
    if (extra) {
      std::string_view text(reinterpret_cast<const char*>(file.data()) + 190, file.size() - 190);
      VUNO_FUZZ_CHECK(e.text_bytes == text.substr(0, text.find('\0')).size());
    }
  }
  // The reader of the poster's serial takes any bytes.
  (void)vuno::msgbase::MsgIdTextOfFile(std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));

  if (!born) {
    static vuno::testing::TempDir scratch;
    scratch.WriteFile("2.msg", file);
    const auto disk = vuno::platform::OpenMessageDirectory(scratch.path(), vuno::platform::BirthTimes::kNone);
    VUNO_FUZZ_CHECK(disk != nullptr);
    const Walked d = Walk(*disk, last_run, extra);
    VUNO_FUZZ_CHECK(d.result.count == w.result.count && d.result.damaged == w.result.damaged);
    VUNO_FUZZ_CHECK(d.writers.writerCount() == w.writers.writerCount());
  }
  return 0;
}
