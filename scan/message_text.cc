// The lines are found with memchr, which looks at many bytes at a time: a board's
// texts are most of what the web reports read, and all but the first few bytes of a
// line are looked at by nothing else.
#include "scan/message_text.h"

#include <cstring>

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
  const void* nul = std::memchr(text.data(), 0, text.size());
  return nul == nullptr ? text : text.substr(0, static_cast<size_t>(static_cast<const char*>(nul) - text.data()));
}

std::string_view SkipBlanks(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  return text.substr(i);
}

// The value of a kludge "NAME: value" without its name, or empty when `kludge` (the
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

// The lines of a text, each with its first bytes, LFs left out: an LF belongs to no
// line. Nearly every LF stands right after a CR, at the start of the next line, where
// it costs one comparison; one among a line's first bytes costs a copy of them.
class Lines {
 public:
  explicit Lines(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

  // False after the last line. A line ends at a CR or at the end of the text, where
  // only LFs after the last CR make no line.
  bool Next() {
    while (at_ < end_ && *at_ == '\n') ++at_;
    if (at_ >= end_) return false;
    const char* cr = static_cast<const char*>(std::memchr(at_, '\r', static_cast<size_t>(end_ - at_)));
    const char* line_end = cr == nullptr ? end_ : cr;
    line_ = std::string_view(at_, static_cast<size_t>(line_end - at_));
    at_ = cr == nullptr ? end_ : cr + 1;
    head_ = line_.substr(0, line_.size() < kHeadBytes ? line_.size() : kHeadBytes);
    if (std::memchr(head_.data(), '\n', head_.size()) != nullptr) HeadWithoutLineFeeds();
    return true;
  }

  // The line's first kHeadBytes bytes (all of them when it is shorter), without LFs.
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
  void HeadWithoutLineFeeds() {
    size_t n = 0;
    for (size_t i = 0; i < line_.size() && n < kHeadBytes; ++i) {
      if (line_[i] != '\n') head_copy_[n++] = line_[i];
    }
    head_ = std::string_view(head_copy_, n);
  }

  const char* at_;
  const char* end_;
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

TextFacts ReadTextFacts(const MessageText& message) {
  TextFacts facts;
  std::optional<std::string_view> pid = message.pid;
  std::optional<std::string_view> msgid = message.msgid;
  const auto note_kludge = [&](std::string_view kludge) {
    if (!pid) pid = KludgeValue(kludge, kPid);
    if (!msgid) msgid = KludgeValue(kludge, kMsgId);
  };

  const std::string_view control = CutAtNul(message.control);
  for (size_t at = 0; at < control.size();) {
    size_t end = at;
    while (end < control.size() && control[end] != '\x01' && control[end] != '\r') ++end;
    if (end > at) note_kludge(control.substr(at, end - at));
    at = end + 1;
  }

  std::optional<std::string_view> tear;
  std::optional<std::string_view> origin_line;
  bool tail = false;  // from the first tear or origin line on
  Lines lines(CutAtNul(message.text));
  while (lines.Next()) {
    const std::string_view head = lines.head();
    if (!head.empty() && head[0] == '\x01') {
      note_kludge(lines.line().substr(1));
      continue;
    }
    if (StartsWith(head, "--- ") || lines.Is("---")) {
      tail = true;
      tear = AfterDashes(lines.line());
      continue;
    }
    if (StartsWith(head, kOrigin)) {
      tail = true;
      origin_line = lines.line();
      continue;
    }
    if (tail || StartsWith(head, kSeenBy)) continue;
    ++facts.lines;
    if (IsQuoted(head)) ++facts.quoted;
  }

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

}  // namespace vuno::scan
