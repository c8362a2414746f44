/*
 * Stores the time of a run in the configuration file. WriteLastRun reads the file again,
 * MergeLastRun passes it through the configuration reader to decide whether the time may be
 * stored, and RewriteLastRun builds the new text around the block from LastRunBlock. The StartLog
 * offset comes from parsing the same bytes that are then rewritten; an offset from an earlier
 * reading could point into the middle of a line after an edit.
 */
#include "run/last_run_writer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/byte_source.h"
#include "common/format.h"
#include "common/text_reader.h"
#include "platform/file_replace.h"
#include "run/configuration.h"

namespace vuno::run {

namespace {

// Spelled as in the configuration reader's table, blank included. A spelling that differs would
// leave old lines standing below the new block, and on the next read they would win.
constexpr std::string_view kLastRunKeys[] = {"LastDay ", "LastMon ", "LastYea ",
                                             "LastHou ", "LastMin ", "LastSec "};

bool StartsWithLastRunKey(std::string_view rest) {
  return std::any_of(std::begin(kLastRunKeys), std::end(kLastRunKeys),
                     [&](std::string_view key) { return rest.starts_with(key); });
}

// End of the run of last-run lines that begins at `position`.
size_t OldBlockEnd(std::string_view file, size_t position) {
  size_t end = position;
  // Counts lines, not different keys: six LastDay lines in a row are a whole block, and a seventh
  // stays.
  for (int line = 0; line < 6 && end < file.size() && StartsWithLastRunKey(file.substr(end)); ++line) {
    const size_t line_end = file.find('\n', end);
    end = line_end == std::string_view::npos ? file.size() : line_end + 1;
  }
  return end;
}

std::string ReplaceLineEnds(std::string_view text, std::string_view line_end) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out.append(line_end);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::string_view LineEndOf(std::string_view file) {
  const size_t lf = file.find('\n');
  // The test for lf > 0 keeps a file that starts with LF from being read before its first byte.
  return lf != std::string_view::npos && lf > 0 && file[lf - 1] == '\r' ? "\r\n" : "\n";
}

std::string LastRunBlock(const messages::Catalogue& texts, const LocalTime& t,
                         std::string_view line_end) {
  std::string block;
  AppendFormat(block, texts.MsgLastDay, {t.mday});
  // The month counts from 0 in LocalTime and from 1 in the file.
  AppendFormat(block, texts.MsgLastMon, {t.month + 1});
  AppendFormat(block, texts.MsgLastYea, {t.year});
  AppendFormat(block, texts.MsgLastHou, {t.hour});
  AppendFormat(block, texts.MsgLastMin, {t.minute});
  // Seconds are stored halved: 59 is written as 29, and 5 as 02.
  AppendFormat(block, texts.MsgLastSec, {t.second / 2});
  block.push_back('\n');
  // The block is put together with LF alone and converted once, here.
  return ReplaceLineEnds(block, line_end);
}

std::string RewriteLastRun(std::string_view file, int64_t start_log,
                           const messages::Catalogue& texts, const LocalTime& t) {
  const std::string_view line_end = LineEndOf(file);
  const std::string block = LastRunBlock(texts, t, line_end);
  // A Ctrl-Z ends the file for the reader: the block goes before it, where the next
  // run reads it, and what the sysop keeps behind it stays behind it.
  const std::string_view text = file.substr(0, std::min(file.find('\x1A'), file.size()));
  std::string out;
  // A StartLog line cannot give 0, since the offset lies behind the line itself.
  if (start_log > 0) {
    // Keeps the offset inside the text before a Ctrl-Z; substr would throw beyond its end.
    const size_t position = std::min<uint64_t>(static_cast<uint64_t>(start_log), text.size());
    out.append(text.substr(0, position));
    out.append(block);
    // Cut from the whole file, while the old block is sought only in the text before a Ctrl-Z, so
    // the Ctrl-Z and what follows it are kept.
    out.append(file.substr(OldBlockEnd(text, position)));
    return out;
  }
  out.append(text);
  // Without this a last line "NoTone" would run into "LastDay" and neither would read properly.
  if (!out.empty() && out.back() != '\n') out.append(line_end);
  out.append(block);
  out.append(file.substr(text.size()));
  return out;
}

namespace {

// The bytes of a string as a source for the configuration reader, without a copy: a
// configuration may be large.
class ViewSource : public ByteSource {
 public:
  // Holds a view only, so the bytes must outlive the source and its reader.
  explicit ViewSource(std::string_view bytes) : bytes_(bytes) {}
  size_t ReadAt(uint64_t offset, unsigned char* dst, size_t n) override {
    // Must come before the subtraction below, which would wrap for an offset past the end.
    if (offset >= bytes_.size()) return 0;
    const size_t got = std::min<uint64_t>(n, bytes_.size() - offset);
    std::memcpy(dst, bytes_.data() + offset, got);
    return got;
  }
  std::optional<uint64_t> Size() override { return bytes_.size(); }

 private:
  std::string_view bytes_;
};

// Compares the numbers read, not their text: "LastDay 1" equals "LastDay 01", and year 1995 equals
// 95.
bool SameLastRun(const Settings& a, const Settings& b) {
  return a.LastDay == b.LastDay && a.LastMon == b.LastMon && a.LastYea == b.LastYea &&
         a.LastHou == b.LastHou && a.LastMin == b.LastMin && a.LastSec == b.LastSec;
}

}  // namespace

std::optional<std::string> MergeLastRun(std::string_view now, const Settings& at_start,
                                        const BuildProfile& profile, const messages::Catalogue& texts,
                                        const LocalTime& t) {
  ViewSource source(now);
  TextReader reader(source);
  // Begins with the defaults, so a last-run line that was taken out counts as its default value in
  // the comparison.
  Settings current;
  ReadConfiguration(reader, profile, current);
  // Values the sysop set by hand during the run say from when the next run counts;
  // a configuration without SetAuto asks for no time at all.
  if (!current.SetAuto || !SameLastRun(current, at_start)) return std::nullopt;
  return RewriteLastRun(now, current.StartLog, texts, t);
}

bool WriteLastRun(platform::InputFile& config, const std::string& path, const Settings& at_start,
                  const BuildProfile& profile, const messages::Catalogue& texts, const LocalTime& t) {
  if (!config.writable()) return false;
  std::string file;
  std::vector<unsigned char> chunk(1 << 16);
  for (;;) {
    const size_t got = config.ReadAt(file.size(), chunk.data(), chunk.size());
    file.append(reinterpret_cast<const char*>(chunk.data()), got);
    // A short read marks the end. A file of exactly 65536 bytes takes a second read that gets
    // nothing.
    if (got < chunk.size()) break;
  }
  const std::optional<std::string> merged = MergeLastRun(file, at_start, profile, texts, t);
  if (!merged) return false;
  // Equal bytes count as stored without touching the file; otherwise the bytes just read go along
  // with the new ones.
  return *merged == file || platform::ReplaceFileContents(path, config.fd(), file, *merged);
}

}  // namespace vuno::run
