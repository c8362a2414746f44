// A board's texts are most of what the web reports read, and all but the first few
// bytes of a line are looked at by nothing but the search for its end: that search
// looks at many bytes at a time and goes over each text once.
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

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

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
  size_t n = 0;
  bool begun = false;
  for (const char c : text) {
    if (c == '\n') continue;
    if (IsBlank(c)) {
      if (begun) break;
      continue;
    }
    begun = true;
    if (n == kProgramBytes) break;
    facts.program[n++] = c;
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

// The address of a MSGID value: up to its first blank or '@'.
std::optional<NetAddress> MsgIdNet(std::string_view value) {
  value = SkipBlanks(value);
  size_t end = 0;
  while (end < value.size() && !IsBlank(value[end]) && value[end] != '@') ++end;
  return ParseNetAddress(value.substr(0, end));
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

// The lines of a text are found 64 bytes at a time: a mask of the bytes that are CR
// or NUL, whose few set bits are told apart after. `line` is where the current line
// begins; the NUL's place is put in `end`, and true returned, once it is met.
template <typename OnLine>
__attribute__((always_inline)) inline bool LinesOfBlock(const char* p, size_t block, uint64_t marks, size_t& line,
                                                      size_t& end, OnLine& on_line) {
  for (; marks != 0; marks &= marks - 1) {
    const size_t at = block + static_cast<size_t>(std::countr_zero(marks));
    if (p[at] == '\0') {
      end = at;
      return true;
    }
    on_line(p + line, p + at);
    line = at + 1;
  }
  return false;
}

// The last block, shorter than 64 bytes, then the bytes after the last CR: a line
// unless they are only LFs.
template <typename OnLine>
__attribute__((always_inline)) inline void LinesOfRest(const char* p, size_t n, size_t block, size_t line, size_t end,
                                                     OnLine& on_line) {
  if (end == n && block < n) {
    uint64_t marks = 0;
    for (size_t i = 0; block + i < n; ++i) marks |= uint64_t{p[block + i] == '\r' || p[block + i] == '\0'} << i;
    LinesOfBlock(p, block, marks, line, end, on_line);
  }
  size_t rest = line;
  while (rest < end && p[rest] == '\n') ++rest;
  if (rest < end) on_line(p + line, p + end);
}

// Calls `on_line(begin, end)` for every line of `text` up to its first NUL, in one
// pass over the text. The bytes handed over may begin with LFs.
template <typename OnLine>
void ForEachLine(std::string_view text, OnLine& on_line) {
  const char* const p = text.data();
  const size_t n = text.size();
  size_t line = 0;
  size_t end = n;
  size_t block = 0;
  for (; n - block >= 64; block += 64) {
    uint64_t marks = 0;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    for (size_t i = 0; i < 4; ++i) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + block + 16 * i));
      const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, zero));
      marks |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(hits))} << (16 * i);
    }
#else
    for (size_t i = 0; i < 64; ++i) marks |= uint64_t{p[block + i] == '\r' || p[block + i] == '\0'} << i;
#endif
    if (LinesOfBlock(p, block, marks, line, end, on_line)) break;
  }
  LinesOfRest(p, n, block, line, end, on_line);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The same with the 32-byte compares most x86-64 processors have: half the
// instructions per block, and the scan is what the texts cost the walk.
template <typename OnLine>
__attribute__((target("avx2"))) void ForEachLineAvx2(std::string_view text, OnLine& on_line) {
  const char* const p = text.data();
  const size_t n = text.size();
  size_t line = 0;
  size_t end = n;
  size_t block = 0;
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i zero = _mm256_setzero_si256();
  for (; n - block >= 64; block += 64) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + block));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + block + 32));
    const __m256i low_hits = _mm256_or_si256(_mm256_cmpeq_epi8(low, cr), _mm256_cmpeq_epi8(low, zero));
    const __m256i high_hits = _mm256_or_si256(_mm256_cmpeq_epi8(high, cr), _mm256_cmpeq_epi8(high, zero));
    const uint64_t marks = uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(low_hits))} |
                           uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(high_hits))} << 32;
    if (LinesOfBlock(p, block, marks, line, end, on_line)) break;
  }
  LinesOfRest(p, n, block, line, end, on_line);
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
  uint32_t parts[4] = {};
  size_t count = 0;
  constexpr char kAfter[] = {':', '/', '.'};
  size_t i = 0;
  for (;;) {
    size_t digits = 0;
    uint32_t value = 0;
    while (i < address.size() && address[i] >= '0' && address[i] <= '9' && digits < 6) {
      value = value * 10 + static_cast<uint32_t>(address[i] - '0');
      ++i;
      ++digits;
    }
    if (digits == 0 || digits > 5 || value > 0xFFFF) return std::nullopt;
    parts[count++] = value;
    if (i == address.size()) break;
    if (count > 3 || address[i] != kAfter[count - 1]) return std::nullopt;
    ++i;
  }
  if (count < 3 || parts[0] == 0) return std::nullopt;
  return NetAddress{static_cast<uint16_t>(parts[0]), static_cast<uint16_t>(parts[1])};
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
    ForEachLineAvx2(message.text, on_line);
  } else {
    ForEachLine(message.text, on_line);
  }
#else
  ForEachLine(message.text, on_line);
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
