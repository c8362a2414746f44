// vuno-limit-walker: the least work a scan of the board needs, as a yardstick
// for vuno. Reads liste.lst and the last-run lines of vuno.cfg, follows each
// area's frame chain (or, for a JAM area, its headers one after the other; for a
// *.MSG directory, the listing, then each message file opened, its header read and
// the file closed) and counts newer messages per writer name and per day. With
// --text it also reads each newer message's receiver, subject, control information
// (Squish), subfields (JAM) or kludge lines (*.MSG) and text (in the .JDT for JAM),
// finding its lines with memchr: the least work of a run with the web reports.
// Flags: -lFILE -cFILE (as vuno), --mode mmap|populate|pread, --block BYTES,
// --threads N, --ahead FRAMES (prefetch distance), --repeat N (best of N walks),
// --text (mapped modes only).

#include <dirent.h>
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
#include <strings.h>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tools/bench/limit_tally.h"

namespace {

using vuno::bench::LimitTally;

// Fields of the data file that the count needs.
constexpr uint32_t kHeaderCount = 4;
constexpr uint32_t kHeaderFirstFrame = 104;
constexpr uint32_t kFrameNext = 4;
constexpr uint32_t kFrameFrom = 32;
constexpr uint32_t kFrameArrived = 196;
constexpr uint32_t kFrameNeeded = 200;  // bytes of a frame read for a message
constexpr uint32_t kLongestStep = 1 << 20;  // of a chain running forward frame by frame
constexpr size_t kMsgHeader = 190;  // of a *.MSG message file
constexpr size_t kMsgArrived = 180;
constexpr size_t kMsgSubject = 72;

enum class Mode { kMmap, kPopulate, kPread };

struct Options {
  std::string list = "liste.lst";
  std::string config = "vuno.cfg";
  Mode mode = Mode::kMmap;
  size_t block = size_t{1} << 20;
  int threads = 1;
  int repeat = 1;
  // How many frames ahead the walk asks for memory (0: never). The next link
  // comes from memory, so without a hint each frame waits a full memory round
  // trip; chains run forward with frames of one size, so the frame k steps
  // ahead is guessed at k times the last step.
  uint64_t ahead = 4;
  bool text = false;
};


uint32_t Le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// What --text reads, summed so that no read can be left out.
struct TextSums {
  uint64_t field_bytes = 0;  // of the receivers and subjects, up to their NULs
  uint64_t kludges = 0;      // control lines (Squish) or subfields (JAM)
  uint64_t lines = 0;
  void Merge(const TextSums& o) {
    field_bytes += o.field_bytes;
    kludges += o.kludges;
    lines += o.lines;
  }
};

size_t FieldLength(const unsigned char* field, size_t width) {
  const void* nul = std::memchr(field, 0, width);
  return nul == nullptr ? width : static_cast<size_t>(static_cast<const unsigned char*>(nul) - field);
}

// The lines of a text: runs ended by CR, or by the end of the text.
uint64_t CountLines(const unsigned char* text, size_t n) {
  uint64_t lines = 0;
  const unsigned char* end = text + n;
  for (const unsigned char* at = text; at < end;) {
    ++lines;
    const void* cr = std::memchr(at, '\r', static_cast<size_t>(end - at));
    if (cr == nullptr) break;
    at = static_cast<const unsigned char*>(cr) + 1;
  }
  return lines;
}

// A newer Squish message's receiver, subject, control information and text.
void ReadSquishText(const unsigned char* base, uint64_t file_size, uint32_t frame, TextSums& sums) {
  const unsigned char* p = base + frame;
  sums.field_bytes += FieldLength(p + 68, 36) + FieldLength(p + 104, 72);
  const uint32_t used = std::min(Le32(p + 16), Le32(p + 12));
  if (used <= 238) return;
  const uint64_t start = uint64_t{frame} + 28 + 238;
  const size_t n = used - 238;
  if (start + n > file_size) return;
  const unsigned char* text = base + start;
  const size_t control = std::min<size_t>(Le32(p + 20), n);
  for (const unsigned char* at = text; at < text + control; ++at) {
    at = static_cast<const unsigned char*>(std::memchr(at, 1, static_cast<size_t>(text + control - at)));
    if (at == nullptr) break;
    ++sums.kludges;
  }
  sums.lines += CountLines(text + control, n - control);
}

// The last-run stamp from the six lines of the configuration, added into
// their fields with wrap-around as vuno does; defaults when a line is missing.
uint32_t LastRunStamp(const std::string& path) {
  int32_t day = 1, mon = 1, yea = 80, hou = 23, min = 59, sec = 29;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (in.eof()) break;  // a last line without a line end is not acted on
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto value = [&] { return static_cast<int32_t>(std::atol(line.c_str() + 8)); };
    if (line.rfind("LastDay ", 0) == 0) day = value();
    if (line.rfind("LastMon ", 0) == 0) mon = value();
    if (line.rfind("LastYea ", 0) == 0) yea = value();
    if (line.rfind("LastHou ", 0) == 0) hou = value();
    if (line.rfind("LastMin ", 0) == 0) min = value();
    if (line.rfind("LastSec ", 0) == 0) sec = value();
  }
  return (static_cast<uint32_t>(yea - 80) << 25) + (static_cast<uint32_t>(mon) << 21) +
         (static_cast<uint32_t>(day) << 16) + (static_cast<uint32_t>(hou) << 11) +
         (static_cast<uint32_t>(min) << 5) + static_cast<uint32_t>(sec);
}

std::vector<std::string> ReadAreaList(const std::string& path) {
  std::vector<std::string> areas;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t start = line.find_first_not_of(' ');
    if (start != std::string::npos) areas.push_back(line.substr(start));
  }
  return areas;
}

// Chains run forward in bases kept by a library, so a link forward cannot
// close a loop; only after a link backward are the visited frames asked, in
// a flat open-addressing table (aged bases link their frames in any order).
class LoopGuard {
 public:
  bool Revisits(uint32_t from, uint32_t next) {
    if (next > from && used_ == 0) {
      visited_.push_back(next);
      return false;
    }
    if (used_ == 0) {
      for (const uint32_t f : visited_) Insert(f);
    }
    return !Insert(next);
  }
  void Start(uint32_t first) {
    visited_.clear();
    visited_.push_back(first);
    table_.clear();
    used_ = 0;
    bits_ = 0;
  }

 private:
  bool Insert(uint32_t f) {
    if (2 * (used_ + 1) > table_.size()) {
      std::vector<uint32_t> old(size_t{1} << (bits_ = bits_ == 0 ? 12 : bits_ + 1));
      old.swap(table_);
      for (const uint32_t g : old) {
        if (g != 0) *Slot(g) = g;
      }
    }
    uint32_t* slot = Slot(f);
    if (*slot == f) return false;
    *slot = f;
    ++used_;
    return true;
  }
  uint32_t* Slot(uint32_t f) {
    const size_t mask = table_.size() - 1;
    size_t i = static_cast<uint32_t>(f * 0x9E3779B1u) >> (32 - bits_);
    while (table_[i] != 0 && table_[i] != f) i = (i + 1) & mask;
    return &table_[i];
  }

  std::vector<uint32_t> visited_;
  std::vector<uint32_t> table_;  // 0 = free; no frame lies at offset 0
  size_t used_ = 0;
  unsigned bits_ = 0;
};

struct AreaCounts {
  uint64_t messages = 0;  // the header's count
  bool opened = false;
  bool damaged = false;
};

// Walks one chain; `at(f)` gives kFrameNeeded bytes at f or null, and
// `hint(f)` may start loading the bytes at f (any f below file_size).
template <typename At, typename Hint, typename Newer>
void WalkChain(const unsigned char* header, uint64_t file_size, uint32_t last_run,
               uint64_t frames_ahead, At&& at, Hint&& hint, LimitTally& tally, LoopGuard& guard,
               AreaCounts& counts, Newer&& newer) {
  counts.messages = Le32(header + kHeaderCount);
  if (counts.messages == 0) return;
  uint32_t frame = Le32(header + kHeaderFirstFrame);
  guard.Start(frame);
  while (true) {
    if (frame == 0 || uint64_t{frame} + kFrameNeeded > file_size) {
      counts.damaged = true;
      return;
    }
    const unsigned char* p = at(frame);
    if (!p) {
      counts.damaged = true;
      return;
    }
    const uint32_t next = Le32(p + kFrameNext);
    // A short step forward guesses the frame k steps on; any other link (aged
    // bases) asks for the next frame while this one is counted.
    if (next > frame && next - frame <= kLongestStep && frames_ahead > 0) {
      const uint64_t ahead = next + (uint64_t{next} - frame) * frames_ahead;
      if (ahead + kFrameNeeded <= file_size) hint(ahead);
    } else if (next != 0 && frames_ahead > 0 && uint64_t{next} + kFrameNeeded <= file_size) {
      hint(next);
    }
    const unsigned char* arrived = p + kFrameArrived;
    const uint32_t stamp = (Le32(arrived) >> 16) | (Le32(arrived) << 16);
    if (stamp > last_run) {
      tally.Count(p + kFrameFrom, static_cast<uint16_t>(arrived[0] | (arrived[1] << 8)));
      newer(frame);
    }
    if (next == 0) return;
    if (guard.Revisits(frame, next)) {
      counts.damaged = true;
      return;
    }
    frame = next;
  }
}

// JAM header file fields: the fixed header, then 76-byte headers with subfields.
constexpr uint32_t kJamFixedSize = 1024;
constexpr uint32_t kJamHeaderSize = 76;
constexpr uint32_t kJamSubfieldLen = 8;
constexpr uint32_t kJamDateWritten = 36;
constexpr uint32_t kJamDateProcessed = 44;
constexpr uint32_t kJamAttribute = 52;
constexpr uint32_t kJamDeleted = 0x80000000u;
constexpr uint16_t kJamSenderName = 2;

// Seconds since 1970 of local time as the packed order and its DOS date word;
// 0 before 1980.
uint32_t JamStamp(uint32_t seconds) {
  int64_t z = seconds / 86400 + 719468;
  if (z < 3652 + 719468) return 0;
  const int64_t era = z / 146097;
  const auto doe = static_cast<uint32_t>(z - era * 146097);
  const uint32_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const uint32_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const uint32_t mp = (5 * doy + 2) / 153;
  const uint32_t day = doy - (153 * mp + 2) / 5 + 1;
  const uint32_t month = mp < 10 ? mp + 3 : mp - 9;
  const uint32_t year = static_cast<uint32_t>(yoe + era * 400) + (month <= 2 ? 1 : 0);
  const uint32_t rest = seconds % 86400;
  return ((year - 1980) << 25) | (month << 21) | (day << 16) | ((rest / 3600) << 11) |
         ((rest / 60 % 60) << 5) | (rest % 60 / 2);
}

// Walks the headers of a JAM header file of `size` bytes; `at(o, n)` gives the n
// bytes at o or null.
constexpr uint32_t kJamTextOffset = 60;
constexpr uint32_t kJamTextLength = 64;
constexpr uint16_t kJamReceiverName = 3;
constexpr uint16_t kJamSubject = 6;

// The .JDT of a JAM area, mapped, for --text.
struct JamTexts {
  const unsigned char* base = nullptr;
  uint64_t size = 0;
};

template <typename At>
void WalkJam(uint64_t size, uint32_t last_run, At&& at, LimitTally& tally, AreaCounts& counts,
             const JamTexts* texts, TextSums& sums) {
  const unsigned char* fixed = at(0, kJamFixedSize);
  if (!fixed || std::memcmp(fixed, "JAM", 4) != 0) {
    counts.damaged = true;
    return;
  }
  uint64_t offset = kJamFixedSize;
  unsigned char name[LimitTally::kNameSize];
  while (offset < size) {
    const unsigned char* h = size - offset >= kJamHeaderSize ? at(offset, kJamHeaderSize) : nullptr;
    if (!h || std::memcmp(h, "JAM", 4) != 0) {
      counts.damaged = true;
      return;
    }
    const uint32_t length = Le32(h + kJamSubfieldLen);
    const uint64_t end = offset + kJamHeaderSize + length;
    if (end > size || !(h = at(offset, kJamHeaderSize + length))) {
      counts.damaged = true;
      return;
    }
    const bool live = (Le32(h + kJamAttribute) & kJamDeleted) == 0;
    uint32_t date = Le32(h + kJamDateProcessed);
    if (date == 0) date = Le32(h + kJamDateWritten);
    const uint32_t stamp = live ? JamStamp(date) : 0;
    const unsigned char* sender = nullptr;
    uint32_t sender_length = 0;
    const unsigned char* fields[2] = {};
    uint32_t field_lengths[2] = {};
    uint64_t subfields = 0;
    for (const unsigned char* p = h + kJamHeaderSize; p < h + kJamHeaderSize + length;) {
      const uint32_t n = Le32(p + 4);
      const uint16_t id = static_cast<uint16_t>(p[0] | (p[1] << 8));
      if (!sender && id == kJamSenderName) {
        sender = p + 8;
        sender_length = n;
      }
      if (texts != nullptr && (id == kJamReceiverName || id == kJamSubject)) {
        const int i = id == kJamSubject;
        if (!fields[i]) {
          fields[i] = p + 8;
          field_lengths[i] = n;
        }
      }
      ++subfields;
      p += 8 + n;
    }
    if (live) ++counts.messages;
    if (stamp > last_run) {
      std::memset(name, 0, sizeof name);
      if (sender) std::memcpy(name, sender, std::min<size_t>(sender_length, sizeof name));
      tally.Count(name, static_cast<uint16_t>(stamp >> 16));
      if (texts != nullptr) {
        sums.kludges += subfields;
        if (fields[0]) sums.field_bytes += FieldLength(fields[0], std::min<size_t>(field_lengths[0], 36));
        if (fields[1]) sums.field_bytes += FieldLength(fields[1], std::min<size_t>(field_lengths[1], 72));
        const uint64_t text_at = Le32(h + kJamTextOffset);
        const uint32_t text_length = Le32(h + kJamTextLength);
        if (texts->base != nullptr && text_at + text_length <= texts->size) {
          sums.lines += CountLines(texts->base + text_at, text_length);
        }
      }
    }
    offset = end;
  }
}

int OpenJam(const std::string& area) {
  int fd = open((area + ".JHR").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fd = open((area + ".jhr").c_str(), O_RDONLY | O_CLOEXEC);
  return fd;
}

int OpenData(const std::string& area) {
  int fd = open((area + ".SQD").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fd = open((area + ".sqd").c_str(), O_RDONLY | O_CLOEXEC);
  return fd;
}

class Walker {
 public:
  Walker(const Options& options, uint32_t last_run) : options_(options), last_run_(last_run) {
    if (options.mode == Mode::kPread) buffer_.resize(std::max<size_t>(options.block, 4096));
  }

  TextSums& sums() { return sums_; }

  AreaCounts Walk(const std::string& area, LimitTally& tally) {
    AreaCounts counts;
    const int fd = OpenData(area);
    if (fd < 0) return WalkJamArea(area, tally);
    counts.opened = true;
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size < 256) {
      counts.damaged = true;
      close(fd);
      return counts;
    }
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (options_.mode == Mode::kPread) {
      WalkPread(fd, size, tally, counts);
    } else {
      WalkMapped(fd, size, tally, counts);
    }
    close(fd);
    return counts;
  }

 private:
  AreaCounts WalkJamArea(const std::string& area, LimitTally& tally) {
    AreaCounts counts;
    const int fd = OpenJam(area);
    if (fd < 0) return WalkMsgArea(area, tally);
    counts.opened = true;
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size < kJamFixedSize) {
      counts.damaged = true;
      close(fd);
      return counts;
    }
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (options_.mode == Mode::kPread) {
      uint64_t start = 0, end = 0;
      const auto at = [&](uint64_t offset, size_t n) -> const unsigned char* {
        if (offset < start || offset + n > end) {
          if (buffer_.size() < n) buffer_.resize(n);
          size_t got = 0;
          while (got < buffer_.size()) {
            const ssize_t r = pread(fd, buffer_.data() + got, buffer_.size() - got, static_cast<off_t>(offset + got));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            got += static_cast<size_t>(r);
          }
          start = offset;
          end = offset + got;
          if (offset + n > end) return nullptr;
        }
        return buffer_.data() + (offset - start);
      };
      WalkJam(size, last_run_, at, tally, counts, nullptr, sums_);
    } else {
      const int flags = MAP_PRIVATE | (options_.mode == Mode::kPopulate ? MAP_POPULATE : 0);
      void* map = mmap(nullptr, size, PROT_READ, flags, fd, 0);
      if (map == MAP_FAILED) {
        counts.damaged = true;
      } else {
        const auto* base = static_cast<const unsigned char*>(map);
        JamTexts texts;
        void* text_map = MAP_FAILED;
        if (options_.text) {
          int text_fd = open((area + ".JDT").c_str(), O_RDONLY | O_CLOEXEC);
          if (text_fd < 0) text_fd = open((area + ".jdt").c_str(), O_RDONLY | O_CLOEXEC);
          struct stat text_st {};
          if (text_fd >= 0 && fstat(text_fd, &text_st) == 0 && text_st.st_size > 0) {
            text_map = mmap(nullptr, static_cast<size_t>(text_st.st_size), PROT_READ, flags, text_fd, 0);
            if (text_map != MAP_FAILED) {
              texts.base = static_cast<const unsigned char*>(text_map);
              texts.size = static_cast<uint64_t>(text_st.st_size);
            }
          }
          if (text_fd >= 0) close(text_fd);
        }
        WalkJam(size, last_run_, [base](uint64_t offset, size_t) { return base + offset; }, tally, counts,
                options_.text ? &texts : nullptr, sums_);
        if (text_map != MAP_FAILED) munmap(text_map, texts.size);
        munmap(map, size);
      }
    }
    close(fd);
    return counts;
  }

  // Names and numbers as the scan reads them; clashes of one number are not looked
  // for, nor is the order of the numbers kept: neither costs a read.
  // A newer *.MSG message's receiver, subject and text up to its NUL (its kludges are
  // lines of the text), the rest of a long text read after the first piece.
  void ReadMsgText(int fd, const unsigned char* read, size_t got, size_t wanted) {
    sums_.field_bytes += FieldLength(read + 36, 36) + FieldLength(read + kMsgSubject, 72);
    const unsigned char* text = read + kMsgHeader;
    size_t n = got - kMsgHeader;
    const void* nul = std::memchr(text, 0, n);
    if (nul != nullptr || got < wanted) {
      if (nul != nullptr) n = static_cast<size_t>(static_cast<const unsigned char*>(nul) - text);
      sums_.lines += CountLines(text, n);
      return;
    }
    std::vector<unsigned char> whole(text, text + n);
    unsigned char block[16384];
    for (;;) {
      const ssize_t more = pread(fd, block, sizeof block, static_cast<off_t>(kMsgHeader + whole.size()));
      if (more <= 0) break;
      const void* end = std::memchr(block, 0, static_cast<size_t>(more));
      const size_t take = end != nullptr ? static_cast<size_t>(static_cast<const unsigned char*>(end) - block)
                                         : static_cast<size_t>(more);
      whole.insert(whole.end(), block, block + take);
      if (end != nullptr || more < static_cast<ssize_t>(sizeof block)) break;
    }
    sums_.lines += CountLines(whole.data(), whole.size());
  }

  AreaCounts WalkMsgArea(const std::string& area, LimitTally& tally) {
    AreaCounts counts;
    DIR* dir = opendir(area.c_str());
    if (dir == nullptr) return counts;
    counts.opened = true;
    const int dir_fd = dirfd(dir);
    // With --text one read takes the header and a text of the usual size, as vuno's.
    constexpr size_t kWithText = 8192;
    unsigned char buffer[kWithText];
    unsigned char* const header = buffer;
    const size_t wanted = options_.text ? kWithText : kMsgHeader;
    while (const dirent* entry = readdir(dir)) {
      const size_t length = std::strlen(entry->d_name);
      if (length < 5 || strcasecmp(entry->d_name + length - 4, ".msg") != 0) continue;
      const int fd = openat(dir_fd, entry->d_name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) continue;
      const ssize_t got = pread(fd, buffer, wanted, 0);
      if (got < static_cast<ssize_t>(kMsgHeader)) {
        close(fd);
        counts.damaged = true;
        continue;
      }
      // A scanner's high-water-mark record as 1.msg is no message.
      if (length == 5 && entry->d_name[0] == '1' &&
          (std::memcmp(header + kMsgSubject, "HighWater mark", 15) == 0 ||
           std::memcmp(header + kMsgSubject, "High wadda' mark", 17) == 0)) {
        close(fd);
        continue;
      }
      ++counts.messages;
      const uint16_t date = static_cast<uint16_t>(header[kMsgArrived] | header[kMsgArrived + 1] << 8);
      const uint16_t time = static_cast<uint16_t>(header[kMsgArrived + 2] | header[kMsgArrived + 3] << 8);
      if ((uint32_t{date} << 16 | time) > last_run_) {
        tally.Count(header, date);
        if (options_.text) ReadMsgText(fd, buffer, static_cast<size_t>(got), wanted);
      }
      close(fd);
    }
    closedir(dir);
    return counts;
  }

  void WalkMapped(int fd, uint64_t size, LimitTally& tally, AreaCounts& counts) {
    const int flags = MAP_PRIVATE | (options_.mode == Mode::kPopulate ? MAP_POPULATE : 0);
    void* map = mmap(nullptr, size, PROT_READ, flags, fd, 0);
    if (map == MAP_FAILED) {
      counts.damaged = true;
      return;
    }
    const auto* base = static_cast<const unsigned char*>(map);
    const auto at = [base](uint32_t f) { return base + f; };
    const auto hint = [base](uint64_t f) {
      for (uint64_t line = 0; line < kFrameNeeded; line += 64) __builtin_prefetch(base + f + line);
      __builtin_prefetch(base + f + kFrameNeeded - 1);
    };
    const auto newer = [&](uint32_t frame) {
      if (options_.text) ReadSquishText(base, size, frame, sums_);
    };
    WalkChain(base, size, last_run_, options_.ahead, at, hint, tally, guard_, counts, newer);
    munmap(map, size);
  }

  // One window of the file is held; a frame outside it starts a new window
  // there, which for forward chains reads the file once in large blocks.
  void WalkPread(int fd, uint64_t size, LimitTally& tally, AreaCounts& counts) {
    uint64_t window_start = 0;
    uint64_t window_end = 0;
    const auto fill = [&](uint64_t offset) -> bool {
      size_t got = 0;
      while (got < buffer_.size()) {
        const ssize_t n = pread(fd, buffer_.data() + got, buffer_.size() - got,
                                static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
        if (offset + got >= size) break;
      }
      window_start = offset;
      window_end = offset + got;
      return got > 0;
    };
    if (!fill(0) || window_end < 256) {
      counts.damaged = true;
      return;
    }
    unsigned char header[256];
    std::memcpy(header, buffer_.data(), sizeof header);
    const auto at = [&](uint32_t f) -> const unsigned char* {
      if (f < window_start || f + kFrameNeeded > window_end) {
        if (!fill(f) || window_end < f + kFrameNeeded) return nullptr;
      }
      return buffer_.data() + (f - window_start);
    };
    WalkChain(header, size, last_run_, 0, at, [](uint64_t) {}, tally, guard_, counts, [](uint32_t) {});
  }

  const Options& options_;
  uint32_t last_run_;
  std::vector<unsigned char> buffer_;
  LoopGuard guard_;
  TextSums sums_;
};

struct Totals {
  uint64_t areas = 0;
  uint64_t opened = 0;
  uint64_t damaged = 0;
  uint64_t messages = 0;
  LimitTally tally;
  TextSums text;
};

Totals WalkAll(const Options& options, const std::vector<std::string>& areas,
               uint32_t last_run) {
  const int threads = std::max(1, std::min<int>(options.threads, static_cast<int>(areas.size())));
  std::vector<Totals> parts(threads);
  std::atomic<size_t> next{0};
  const auto work = [&](Totals& part) {
    Walker walker(options, last_run);
    for (size_t i; (i = next.fetch_add(1)) < areas.size();) {
      const AreaCounts counts = walker.Walk(areas[i], part.tally);
      ++part.areas;
      part.opened += counts.opened;
      part.damaged += counts.damaged;
      part.messages += counts.messages;
    }
    part.text.Merge(walker.sums());
  };
  if (threads == 1) {
    work(parts[0]);
  } else {
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(work, std::ref(parts[t]));
    for (std::thread& thread : pool) thread.join();
  }
  for (int t = 1; t < threads; ++t) {
    parts[0].areas += parts[t].areas;
    parts[0].opened += parts[t].opened;
    parts[0].damaged += parts[t].damaged;
    parts[0].messages += parts[t].messages;
    parts[0].tally.Merge(parts[t].tally);
    parts[0].text.Merge(parts[t].text);
  }
  return std::move(parts[0]);
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const auto value = [&](std::string_view& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string_view v;
    if (arg.rfind("-l", 0) == 0 && arg.size() > 2 && arg[2] != '-') {
      options.list = arg.substr(2);
    } else if (arg.rfind("-c", 0) == 0 && arg.size() > 2 && arg[2] != '-') {
      options.config = arg.substr(2);
    } else if (arg == "--mode" && value(v)) {
      if (v == "mmap") {
        options.mode = Mode::kMmap;
      } else if (v == "populate") {
        options.mode = Mode::kPopulate;
      } else if (v == "pread") {
        options.mode = Mode::kPread;
      } else {
        return false;
      }
    } else if (arg == "--block" && value(v)) {
      options.block = std::strtoull(std::string(v).c_str(), nullptr, 10);
    } else if (arg == "--threads" && value(v)) {
      options.threads = std::atoi(std::string(v).c_str());
    } else if (arg == "--ahead" && value(v)) {
      options.ahead = std::strtoull(std::string(v).c_str(), nullptr, 10);
    } else if (arg == "--text") {
      options.text = true;
    } else if (arg == "--repeat" && value(v)) {
      options.repeat = std::max(1, std::atoi(std::string(v).c_str()));
    } else {
      return false;
    }
  }
  return !(options.text && options.mode == Mode::kPread);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fputs("usage: vuno-limit-walker [-lLIST] [-cCONFIG] [--mode mmap|populate|pread]\n"
               "         [--block BYTES] [--threads N] [--ahead FRAMES] [--repeat N] [--text]\n",
               stderr);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const std::vector<std::string> areas = ReadAreaList(options.list);
  const uint32_t last_run = LastRunStamp(options.config);
  Totals totals;
  double best = 0;
  for (int r = 0; r < options.repeat; ++r) {
    const auto walk_start = std::chrono::steady_clock::now();
    totals = WalkAll(options, areas, last_run);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - walk_start).count();
    if (r == 0 || seconds < best) best = seconds;
  }
  const auto [top_name, top_count] = totals.tally.Top();
  std::printf(
      "areas %llu opened %llu damaged %llu messages %llu newer %llu writers %zu days %zu "
      "checksum %016llx top \"%s\" %llu\n",
      static_cast<unsigned long long>(totals.areas),
      static_cast<unsigned long long>(totals.opened),
      static_cast<unsigned long long>(totals.damaged),
      static_cast<unsigned long long>(totals.messages),
      static_cast<unsigned long long>(totals.tally.newer()), totals.tally.writers(),
      totals.tally.days(), static_cast<unsigned long long>(totals.tally.Checksum()),
      top_name.c_str(), static_cast<unsigned long long>(top_count));
  if (options.text) {
    std::printf("text lines %llu control %llu field bytes %llu\n", static_cast<unsigned long long>(totals.text.lines),
                static_cast<unsigned long long>(totals.text.kludges),
                static_cast<unsigned long long>(totals.text.field_bytes));
  }
  const double all =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, "walk %.6f s (best of %d), total %.6f s\n", best, options.repeat, all);
  return 0;
}
