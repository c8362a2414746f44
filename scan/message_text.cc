// A board's texts are most of what the web reports read, and all but the first few
// bytes of a line are looked at by nothing but the search for its end: that search
// looks at many bytes at a time and goes over each text once. Most lines are plain
// written ones, and those are counted from the masks of the search alone.
#include "scan/message_text.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vuno::scan {

namespace {

constexpr std::string_view kPid = "PID:";
constexpr std::string_view kMsgId = "MSGID:";
constexpr std::string_view kSeenBy = "SEEN-BY: ";
constexpr std::string_view kOrigin = " * Origin: ";
// A line's beginning is looked at up to the longest of the marks above.
constexpr size_t kHeadBytes = 12;

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && std::memcmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// A blank is the space; a tab is a byte of the word or address it stands in.
bool IsBlank(char c) { return c == ' '; }

std::string_view CutAtNul(std::string_view text) {
  if (text.empty()) return text;
  const void* nul = std::memchr(text.data(), 0, text.size());
  return nul == nullptr ? text : text.substr(0, static_cast<size_t>(static_cast<const char*>(nul) - text.data()));
}

std::string_view SkipBlanks(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  return text.substr(i);
}

// The value of a kludge "NAME: value" without its name, or none when `kludge` (the
// line without its 0x01) is another one. The blank after the colon is optional, as
// some writers leave it out.
std::optional<std::string_view> KludgeValue(std::string_view kludge, std::string_view name) {
  if (!StartsWith(kludge, name)) return std::nullopt;
  return SkipBlanks(kludge.substr(name.size()));
}

// The first word of `text` (LFs passed over), cut to kProgramBytes, into `facts`.
void SetProgram(TextFacts& facts, std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (IsBlank(text[i]) || text[i] == '\n')) ++i;
  size_t n = 0;
  for (; i < text.size() && n < kProgramBytes; ++i) {
    const char c = text[i];
    if (IsBlank(c)) break;
    facts.program[n] = c;
    n += c != '\n';
  }
  facts.program_length = static_cast<uint8_t>(n);
}

// A tear line after its "---".
std::string_view AfterDashes(std::string_view line) {
  size_t dashes = 0;
  size_t i = 0;
  while (i < line.size() && dashes < 3) dashes += line[i++] != '\n';
  return line.substr(i);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The net of the address `text` begins with, "zone:net/node" or "zone:net/node.point"
// (numbers of at most five digits below 65536, zone not 0), when nothing follows it
// but a byte `ends` accepts: the address is read in the same pass that finds its end.
template <typename Ends>
std::optional<NetAddress> LeadingNetAddress(std::string_view text, Ends ends) {
  uint32_t parts[4] = {};
  size_t count = 0;
  constexpr char kAfter[] = {':', '/', '.'};
  size_t i = 0;
  for (;;) {
    size_t digits = 0;
    uint32_t value = 0;
    while (i < text.size() && IsDigit(text[i]) && digits < 6) {
      value = value * 10 + static_cast<uint32_t>(text[i] - '0');
      ++i;
      ++digits;
    }
    if (digits == 0 || digits > 5 || value > 0xFFFF) return std::nullopt;
    parts[count++] = value;
    if (i == text.size() || ends(text[i])) break;
    if (count > 3 || text[i] != kAfter[count - 1]) return std::nullopt;
    ++i;
  }
  if (count < 3 || parts[0] == 0) return std::nullopt;
  return NetAddress{static_cast<uint16_t>(parts[0]), static_cast<uint16_t>(parts[1])};
}

// The address of a MSGID value: up to its first blank or '@'.
std::optional<NetAddress> MsgIdNet(std::string_view value) {
  return LeadingNetAddress(SkipBlanks(value), [](char c) { return IsBlank(c) || c == '@'; });
}

// The last address in parentheses on an origin line; a domain after '@' is left off.
std::optional<NetAddress> OriginLineNet(std::string_view line) {
  for (size_t close = line.rfind(')'); close != std::string_view::npos && close > 0;
       close = line.rfind(')', close - 1)) {
    const size_t open = line.rfind('(', close);
    if (open == std::string_view::npos) break;
    std::string_view inside = line.substr(open + 1, close - open - 1);
    inside = inside.substr(0, inside.find('@'));
    if (const std::optional<NetAddress> net = ParseNetAddress(inside)) return net;
    if (open == 0) break;
    close = open;
  }
  return std::nullopt;
}

#if defined(__SSE2__)
inline uint64_t MaskOf(__m128i bytes, char c) {
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
}
#endif

// What the scan learns of a block of 64 bytes, bit i standing for byte i.
struct BlockMasks {
  uint64_t ends = 0;     // CR or NUL: where a line ends
  uint64_t unclean = 0;  // NUL, LF or '>': bytes after which a line's head needs a look
  uint64_t marked = 0;   // 0x01, '-', ' ' or 'S': the first bytes of the lines with a mark
};

// Where the scan stands in a text, with what it counts without looking at lines.
struct LineScan {
  size_t line = 0;         // where the line not yet ended begins
  size_t end = 0;          // the text's end, or where its NUL is once met
  bool open_plain = false;  // that line is known to be a plain written line
  uint32_t plain_lines = 0;
};

// The lines of a text are found 64 bytes at a time: a mask of the bytes that are CR
// or NUL, whose few set bits are told apart after. The NUL's place is put in
// `scan.end`, and true returned, once it is met.
template <typename OnLine>
__attribute__((always_inline)) inline bool LinesOfBlock(const char* p, size_t block, uint64_t marks, LineScan& scan,
                                                      OnLine& on_line) {
  for (; marks != 0; marks &= marks - 1) {
    const size_t at = block + static_cast<size_t>(std::countr_zero(marks));
    if (p[at] == '\0') {
      scan.end = at;
      return true;
    }
    on_line(p + scan.line, p + at);
    scan.line = at + 1;
  }
  return false;
}

// Most blocks hold only plain written lines: no LF, no '>' and no line beginning with
// a mark's first byte. Their lines are counted from the mask alone: the lines that
// begin in such a block are plain, and so is one begun in an earlier block that the
// scan vouched for, as its head lay in clean blocks too. Every other line is looked at.
template <typename OnLine>
__attribute__((always_inline)) inline bool BlockLines(const char* p, size_t block, const BlockMasks& masks,
                                                    const bool& tail, LineScan& scan, OnLine& on_line) {
  if (masks.unclean == 0 && !tail) {
    const uint64_t starts = (masks.ends << 1) | uint64_t{scan.line == block};
    if ((masks.marked & starts) == 0) {
      uint64_t ends = masks.ends;
      if (ends == 0) {
        if (scan.line == block) scan.open_plain = true;
        return false;
      }
      if (scan.line < block && !scan.open_plain) {
        LinesOfBlock(p, block, ends & (~ends + 1), scan, on_line);
        ends &= ends - 1;
        if (tail) {
          scan.open_plain = false;
          return LinesOfBlock(p, block, ends, scan, on_line);
        }
      }
      scan.plain_lines += static_cast<uint32_t>(std::popcount(ends));
      scan.line = block + 64 - static_cast<size_t>(std::countl_zero(masks.ends));
      scan.open_plain = true;
      return false;
    }
  }
  scan.open_plain = false;
  return LinesOfBlock(p, block, masks.ends, scan, on_line);
}

#if !defined(__SSE2__)
BlockMasks MasksOfBytes(const char* bytes, size_t n) {
  BlockMasks masks;
  for (size_t i = 0; i < n; ++i) {
    const char c = bytes[i];
    masks.ends |= uint64_t{c == '\r' || c == '\0'} << i;
    masks.unclean |= uint64_t{c == '\0' || c == '\n' || c == '>'} << i;
    masks.marked |= uint64_t{c == '\x01' || c == '-' || c == ' ' || c == 'S'} << i;
  }
  return masks;
}
#endif

// The last block, shorter than 64 bytes, then the bytes after the last CR: a line
// unless they are only LFs.
template <typename OnLine>
__attribute__((always_inline)) inline void LinesOfRest(const char* p, size_t n, size_t block, LineScan& scan,
                                                     OnLine& on_line) {
  if (scan.end == n && block < n) {
    uint64_t marks = 0;
    for (size_t i = 0; block + i < n; ++i) marks |= uint64_t{p[block + i] == '\r' || p[block + i] == '\0'} << i;
    LinesOfBlock(p, block, marks, scan, on_line);
  }
  size_t rest = scan.line;
  while (rest < scan.end && p[rest] == '\n') ++rest;
  if (rest < scan.end) on_line(p + scan.line, p + scan.end);
}

#if defined(__SSE2__)
inline uint64_t Mask16(__m128i hits) { return static_cast<uint32_t>(_mm_movemask_epi8(hits)); }
#endif

// Calls `on_line(begin, end)` for every line of `text` up to its first NUL that is not
// a plain written line (and for some that are), in one pass over the text, and
// returns how many plain written lines it counted instead while `tail` was false.
// The bytes handed over may begin with LFs.
template <typename OnLine>
uint32_t ForEachLine(std::string_view text, const bool& tail, OnLine& on_line) {
  const char* const p = text.data();
  const size_t n = text.size();
  LineScan scan{.end = n};
  size_t block = 0;
  for (; n - block >= 64; block += 64) {
#if defined(__SSE2__)
    BlockMasks masks;
    const auto is = [](__m128i bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
    for (size_t i = 0; i < 4; ++i) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + block + 16 * i));
      const __m128i nul = is(bytes, '\0');
      masks.ends |= Mask16(_mm_or_si128(is(bytes, '\r'), nul)) << (16 * i);
      masks.unclean |= Mask16(_mm_or_si128(nul, _mm_or_si128(is(bytes, '\n'), is(bytes, '>')))) << (16 * i);
      masks.marked |= Mask16(_mm_or_si128(_mm_or_si128(is(bytes, '\x01'), is(bytes, '-')),
                                          _mm_or_si128(is(bytes, ' '), is(bytes, 'S'))))
                      << (16 * i);
    }
#else
    const BlockMasks masks = MasksOfBytes(p + block, 64);
#endif
    if (BlockLines(p, block, masks, tail, scan, on_line)) break;
  }
  LinesOfRest(p, n, block, scan, on_line);
  return scan.plain_lines;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Each byte's kinds as bits, found from its two halves with two table lookups: bit 7
// for the line ends (CR, NUL); 6 and 5 for the bytes that make a line's head need a
// look (NUL, LF; '>'); 4 to 2 for the marks' first bytes (0x01; '-', ' '; 'S'). A bit
// is set for exactly the bytes whose low half has it in the first table and whose
// high half has it in the second.
namespace byte_kinds {
constexpr char kEnd = '\x80';
constexpr char kNulOrLineFeed = 0x40;
constexpr char kQuote = 0x20;
constexpr char kControl = 0x10;
constexpr char kDashOrBlank = 0x08;
constexpr char kCapitalS = 0x04;
constexpr char kUnclean = kNulOrLineFeed | kQuote;
constexpr char kMarked = kControl | kDashOrBlank | kCapitalS;
// By the low half: 0 (NUL, ' '), 1 (0x01), 3 ('S'), A (LF), D (CR, '-'), E ('>').
constexpr char kByLow[16] = {static_cast<char>(kEnd | kNulOrLineFeed | kDashOrBlank), kControl, 0, kCapitalS, 0, 0,
                             0, 0, 0, 0, kNulOrLineFeed, 0, 0, static_cast<char>(kEnd | kDashOrBlank), kQuote, 0};
// By the high half: 0 (NUL, 0x01, LF, CR), 2 (' ', '-'), 3 ('>'), 5 ('S').
constexpr char kByHigh[16] = {static_cast<char>(kEnd | kNulOrLineFeed | kControl), 0, kDashOrBlank, kQuote, 0,
                              kCapitalS, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}  // namespace byte_kinds

__attribute__((target("avx2"), always_inline)) inline uint64_t Mask64(__m256i low, __m256i high) {
  return uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(low))} |
         uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(high))} << 32;
}

// The same with the 32-byte compares and table lookups most x86-64 processors have:
// far fewer instructions per block, and the scan is what the texts cost the walk.
template <typename OnLine>
__attribute__((target("avx2"))) uint32_t ForEachLineAvx2(std::string_view text, const bool& tail, OnLine& on_line) {
  const char* const p = text.data();
  const size_t n = text.size();
  LineScan scan{.end = n};
  size_t block = 0;
  const __m256i by_low = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(byte_kinds::kByLow)));
  const __m256i by_high =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(byte_kinds::kByHigh)));
  const __m256i halves = _mm256_set1_epi8(0x0F);
  const __m256i unclean = _mm256_set1_epi8(byte_kinds::kUnclean);
  const __m256i marked = _mm256_set1_epi8(byte_kinds::kMarked);
  const __m256i zero = _mm256_setzero_si256();
  const auto kinds = [&](__m256i bytes) __attribute__((target("avx2"), always_inline)) {
    const __m256i low = _mm256_shuffle_epi8(by_low, _mm256_and_si256(bytes, halves));
    const __m256i high = _mm256_shuffle_epi8(by_high, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), halves));
    return _mm256_and_si256(low, high);
  };
  // The kinds' bits lie below bit 7, so a byte has one of them when it is above zero.
  const auto any_of = [&](__m256i kind_bytes, __m256i kind) __attribute__((target("avx2"), always_inline)) {
    return _mm256_cmpgt_epi8(_mm256_and_si256(kind_bytes, kind), zero);
  };
  for (; n - block >= 64; block += 64) {
    const __m256i low = kinds(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + block)));
    const __m256i high = kinds(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + block + 32)));
    BlockMasks masks;
    masks.ends = Mask64(low, high);
    masks.unclean = Mask64(any_of(low, unclean), any_of(high, unclean));
    masks.marked = Mask64(any_of(low, marked), any_of(high, marked));
    if (BlockLines(p, block, masks, tail, scan, on_line)) break;
  }
  LinesOfRest(p, n, block, scan, on_line);
  return scan.plain_lines;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

// A line without its leading LFs (an LF belongs to no line; nearly every one stands
// right after a CR), with its first kHeadBytes bytes also without LFs elsewhere.
class Line {
 public:
  Line(const char* begin, const char* end) {
    while (begin < end && *begin == '\n') ++begin;
    line_ = std::string_view(begin, static_cast<size_t>(end - begin));
    head_ = line_.substr(0, line_.size() < kHeadBytes ? line_.size() : kHeadBytes);
    if (HasLineFeed(head_, end)) HeadWithoutLineFeeds();
  }

  std::string_view head() const { return head_; }
  // The whole line as stored, LFs and all.
  std::string_view line() const { return line_; }
  // Whether the line holds nothing but `text` (and LFs).
  bool Is(std::string_view text) const {
    if (!StartsWith(head_, text)) return false;
    size_t bytes = 0;
    for (const char c : line_) bytes += c != '\n';
    return bytes == text.size();
  }

 private:
  static bool HasLineFeed(std::string_view head, const char* end) {
#if defined(__SSE2__)
    if (end - head.data() >= 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(head.data()));
      return (MaskOf(bytes, '\n') & ((uint64_t{1} << head.size()) - 1)) != 0;
    }
#endif
    return std::memchr(head.data(), '\n', head.size()) != nullptr;
  }

  void HeadWithoutLineFeeds() {
    size_t n = 0;
    for (size_t i = 0; i < line_.size() && n < kHeadBytes; ++i) {
      if (line_[i] != '\n') head_copy_[n++] = line_[i];
    }
    head_ = std::string_view(head_copy_, n);
  }

  std::string_view line_;
  std::string_view head_;
  char head_copy_[kHeadBytes];
};

bool IsQuoted(std::string_view head) {
  for (size_t i = 0; i < head.size() && i < 6; ++i) {
    if (head[i] == '<') return false;
    if (head[i] == '>') return true;
  }
  return false;
}

}  // namespace

std::optional<NetAddress> ParseNetAddress(std::string_view address) {
  return LeadingNetAddress(address, [](char) { return false; });
}

namespace {

template <bool kWide>
TextFacts ReadFacts(const MessageText& message) {
  TextFacts facts;
  std::optional<std::string_view> pid = message.pid;
  std::optional<std::string_view> msgid = message.msgid;
  const auto note_kludge = [&](std::string_view kludge) {
    if (!pid) pid = KludgeValue(kludge, kPid);
    if (!msgid) msgid = KludgeValue(kludge, kMsgId);
  };

  // Control lines follow each other, each begun by 0x01; only the first PID and MSGID
  // are looked for, so the rest is passed over once both are found.
  const std::string_view control = CutAtNul(message.control);
  const char* const control_end = control.data() + control.size();
  const char* kludge =
      control.empty() ? nullptr : static_cast<const char*>(std::memchr(control.data(), '\x01', control.size()));
  while (kludge != nullptr && !(pid && msgid)) {
    ++kludge;
    const char* next = static_cast<const char*>(std::memchr(kludge, '\x01', static_cast<size_t>(control_end - kludge)));
    std::string_view text(kludge, static_cast<size_t>((next == nullptr ? control_end : next) - kludge));
    text = text.substr(0, text.find('\r'));  // a writer that ends its control lines
    note_kludge(text);
    kludge = next;
  }

  std::optional<std::string_view> tear;
  std::optional<std::string_view> origin_line;
  bool tail = false;  // from the first tear or origin line on
  // Inlined into the scan whichever compares it uses, as it is for each line.
  const auto on_line = [&](const char* begin, const char* end) __attribute__((always_inline)) {
    const Line line(begin, end);
    const std::string_view head = line.head();
    // Most lines begin with none of the marks' first bytes.
    const char first = head.empty() ? '\0' : head[0];
    if (first == '\x01') {
      note_kludge(line.line().substr(1));
      return;
    }
    if (first == '-' && (StartsWith(head, "--- ") || line.Is("---"))) {
      tail = true;
      tear = AfterDashes(line.line());
      return;
    }
    if (first == ' ' && StartsWith(head, kOrigin)) {
      tail = true;
      origin_line = line.line();
      return;
    }
    if (tail || (first == 'S' && StartsWith(head, kSeenBy))) return;
    ++facts.lines;
    if (IsQuoted(head)) ++facts.quoted;
  };
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  if constexpr (kWide) {
    facts.lines += ForEachLineAvx2(message.text, tail, on_line);
  } else {
    facts.lines += ForEachLine(message.text, tail, on_line);
  }
#else
  facts.lines += ForEachLine(message.text, tail, on_line);
#endif

  if (pid) SetProgram(facts, *pid);
  if (facts.program_length == 0 && tear) SetProgram(facts, *tear);
  // The originating address subfield is JAM's; a MSGID, where there is one, decides.
  if (msgid) {
    facts.origin = MsgIdNet(*msgid);
  } else if (message.origin_address) {
    facts.origin = MsgIdNet(*message.origin_address);
  } else if (origin_line) {
    facts.origin = OriginLineNet(*origin_line);
  }
  return facts;
}

}  // namespace

TextFacts ReadTextFacts(const MessageText& message) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  if (HasAvx2()) return ReadFacts<true>(message);
#endif
  return ReadFacts<false>(message);
}

TextFacts ReadTextFactsNarrow(const MessageText& message) { return ReadFacts<false>(message); }

}  // namespace vuno::scan
