// Fuzzes the configuration reader over both build profiles, and the text reader under
// it: the pieces must join to the text-mode translation of the bytes, and the same
// bytes behind a 64 KiB padding line (so they straddle the reader's buffer) must give
// the same settings. Values must stay inside their ranges and character classes.
// The input also feeds the write-back's merge: the bytes before a separator are the
// configuration a run read, those after it the file a sysop edited meanwhile (without
// a separator the file did not change).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/byte_source.h"
#include "common/text_reader.h"
#include "fuzz/fuzz_check.h"
#include "run/build_profile.h"
#include "messages/catalogue.h"
#include "run/configuration.h"
#include "run/last_run_writer.h"
#include "run/settings.h"

namespace {

using vuno::run::BuildProfile;
using vuno::run::Settings;

// One byte short of the reader's 64 KiB buffer, so the first input byte is its last.
constexpr size_t kPaddingSize = (1 << 16) - 1;

// What a DOS text-mode stream delivers: CR LF as LF, Ctrl-Z ends the file.
std::string Translate(std::string_view raw, size_t* consumed) {
  std::string out;
  size_t i = 0;
  for (; i < raw.size() && raw[i] != '\x1A'; ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    out.push_back(raw[i]);
  }
  *consumed = i;
  return out;
}

void CheckPieces(std::string_view raw) {
  vuno::MemoryByteSource source(std::vector<unsigned char>(raw.begin(), raw.end()));
  vuno::TextReader reader(source);
  std::string piece;
  std::string joined;
  bool last_was_short = false;
  while (reader.ReadPiece(piece)) {
    VUNO_FUZZ_CHECK(!last_was_short);  // only the last piece may end early
    VUNO_FUZZ_CHECK(piece.size() <= vuno::TextReader::kPieceLimit);
    VUNO_FUZZ_CHECK(piece.find('\n') == std::string::npos || piece.find('\n') == piece.size() - 1);
    last_was_short = piece.back() != '\n' && piece.size() < vuno::TextReader::kPieceLimit;
    joined += piece;
  }
  VUNO_FUZZ_CHECK(reader.at_eof());
  size_t consumed = 0;
  VUNO_FUZZ_CHECK(joined == Translate(raw, &consumed));
  VUNO_FUZZ_CHECK(reader.raw_position() == consumed);
  VUNO_FUZZ_CHECK(!reader.ReadPiece(piece));
}

Settings Read(std::string_view raw, const BuildProfile& profile) {
  vuno::MemoryByteSource source(std::vector<unsigned char>(raw.begin(), raw.end()));
  vuno::TextReader reader(source);
  Settings settings;
  vuno::run::ReadConfiguration(reader, profile, settings);
  VUNO_FUZZ_CHECK(reader.at_eof());
  return settings;
}

size_t Occurrences(std::string_view text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

bool NoBlank(const std::string& value) {
  return value.find(' ') == std::string::npos && value.size() < vuno::TextReader::kPieceLimit;
}

void CheckSettings(const Settings& s, std::string_view raw, const BuildProfile& profile) {
  VUNO_FUZZ_CHECK(s.MecBestCount >= 1 && s.MecBestCount <= 15);
  // Out-of-range values are ignored and the default stays, even above the profile's limit.
  VUNO_FUZZ_CHECK(s.BestCount == Settings().BestCount ||
                  (s.BestCount >= 1 && s.BestCount <= profile.best_count_max));
  VUNO_FUZZ_CHECK(s.StartLog >= 0 && static_cast<uint64_t>(s.StartLog) <= raw.size());
  VUNO_FUZZ_CHECK(s.StartLog == 0 || raw.find("StartLog") != std::string_view::npos);
  VUNO_FUZZ_CHECK(!s.SetAuto || raw.find("SetAuto") != std::string_view::npos);
  VUNO_FUZZ_CHECK(!s.NoTone || raw.find("NoTone") != std::string_view::npos);
  VUNO_FUZZ_CHECK(!s.StopOnError || raw.find("StopOnError") != std::string_view::npos);
  VUNO_FUZZ_CHECK(!s.MergeNameCase || raw.find("MergeNameCase") != std::string_view::npos);
  VUNO_FUZZ_CHECK(!s.CharsetGiven || raw.find("Charset ") != std::string_view::npos);
  VUNO_FUZZ_CHECK(s.CharsetGiven || s.Charset == Settings().Charset);
  VUNO_FUZZ_CHECK(s.MecFile.empty() || s.MecFileGiven);
  VUNO_FUZZ_CHECK(NoBlank(s.MaxUser) && NoBlank(s.Address) && NoBlank(s.EchoArea) &&
                  NoBlank(s.MecFile) && NoBlank(s.LogFile));
  if (!profile.reads_posting_keys) {
    VUNO_FUZZ_CHECK(s.Address == Settings().Address);
    VUNO_FUZZ_CHECK(s.EchoArea.empty());
  }
  VUNO_FUZZ_CHECK(s.HiddenNames.size() <= profile.hidden_name_limit);
  VUNO_FUZZ_CHECK(s.HiddenNames.size() <= Occurrences(raw, "NoDispUser "));
  for (const std::string& name : s.HiddenNames) {
    VUNO_FUZZ_CHECK(name.size() < vuno::TextReader::kPieceLimit);
    for (char c : name) {
      const unsigned char u = static_cast<unsigned char>(c);
      VUNO_FUZZ_CHECK(u >= 32 && u <= 126);  // graphic, or the blank an underscore became
    }
  }
}

bool SameSettings(const Settings& a, const Settings& b, int64_t start_log_shift) {
  return a.SetAuto == b.SetAuto && a.NoTone == b.NoTone && a.StopOnError == b.StopOnError &&
         a.MaxUser == b.MaxUser && a.Address == b.Address && a.EchoArea == b.EchoArea &&
         a.MecFile == b.MecFile && a.MecFileGiven == b.MecFileGiven &&
         a.MecBestCount == b.MecBestCount && a.LogFile == b.LogFile && a.BestCount == b.BestCount &&
         (a.StartLog == 0 ? b.StartLog == 0 : a.StartLog + start_log_shift == b.StartLog) &&
         a.LastDay == b.LastDay && a.LastMon == b.LastMon && a.LastYea == b.LastYea &&
         a.LastHou == b.LastHou && a.LastMin == b.LastMin && a.LastSec == b.LastSec &&
         a.HiddenNames == b.HiddenNames && a.MergeNameCase == b.MergeNameCase &&
         a.CharsetGiven == b.CharsetGiven && a.Charset == b.Charset;
}

bool SameLastRun(const Settings& a, const Settings& b) {
  return a.LastDay == b.LastDay && a.LastMon == b.LastMon && a.LastYea == b.LastYea &&
         a.LastHou == b.LastHou && a.LastMin == b.LastMin && a.LastSec == b.LastSec;
}

// The merge stores the time exactly when the edited file still asks for it with the
// values the run began with, and places it in the edited bytes where the reader finds
// StartLog there; unchanged bytes are written as the plain rewrite writes them.
void CheckMerge(std::string_view raw) {
  constexpr std::string_view kSeparator = "\xFF\xFF\xFF";
  const size_t cut = raw.find(kSeparator);
  const std::string_view old_bytes = raw.substr(0, cut);
  const std::string_view now = cut == std::string_view::npos ? raw : raw.substr(cut + kSeparator.size());
  const vuno::run::BuildProfile& profile = vuno::run::kThreadedProfile;
  const vuno::messages::Catalogue& texts = vuno::messages::kCatalogueEn;
  vuno::LocalTime t;
  t.year = 126;
  t.month = 11;
  t.mday = 25;
  t.hour = 13;
  t.minute = 5;
  t.second = 58;
  const Settings at_start = Read(old_bytes, profile);
  const Settings current = Read(now, profile);
  const std::optional<std::string> merged = vuno::run::MergeLastRun(now, at_start, profile, texts, t);
  VUNO_FUZZ_CHECK(merged.has_value() == (current.SetAuto && SameLastRun(current, at_start)));
  if (!merged) return;
  VUNO_FUZZ_CHECK(*merged == vuno::run::RewriteLastRun(now, current.StartLog, texts, t));
  if (old_bytes == now) VUNO_FUZZ_CHECK(*merged == vuno::run::RewriteLastRun(old_bytes, at_start.StartLog, texts, t));
  VUNO_FUZZ_CHECK(merged->find(vuno::run::LastRunBlock(texts, t, vuno::run::LineEndOf(now))) != std::string::npos);
  // Everything before the StartLog position stays as the sysop left it.
  const size_t position = std::min<uint64_t>(static_cast<uint64_t>(current.StartLog), now.size());
  VUNO_FUZZ_CHECK(std::string_view(*merged).substr(0, position) == now.substr(0, position));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  CheckPieces(raw);
  const Settings threaded = Read(raw, vuno::run::kThreadedProfile);
  CheckSettings(threaded, raw, vuno::run::kThreadedProfile);
  const Settings sequential = Read(raw, vuno::run::kSequentialProfile);
  CheckSettings(sequential, raw, vuno::run::kSequentialProfile);
  VUNO_FUZZ_CHECK(
      sequential.HiddenNames.size() ==
      std::min(threaded.HiddenNames.size(), vuno::run::kSequentialProfile.hidden_name_limit));
  CheckMerge(raw);

  // Lines of 254 'x' (and a short rest) match no key, and their pieces end exactly
  // where the input begins. Reading 64 KiB costs much more than the input, so this is
  // done where it matters most (a CR as the buffer's last byte) and for one input in 32.
  if (!raw.starts_with('\r') && size % 32 != 0) return 0;
  static const std::string padding = std::string(kPaddingSize - 1, 'x') + "\n";
  // A byte-order mark counts only at the very start, so it stays there.
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  const std::string padded = raw.starts_with(kMark) ? std::string(kMark) + padding + std::string(raw.substr(kMark.size()))
                                                    : padding + std::string(raw);
  const Settings shifted = Read(padded, vuno::run::kThreadedProfile);
  VUNO_FUZZ_CHECK(SameSettings(threaded, shifted, static_cast<int64_t>(kPaddingSize)));
  return 0;
}
