/*
 * Turns key lines into Settings by comparing the start of each line with a table of keys.
 * ReadConfiguration loops over the pieces the reader delivers, finds the entry that fits and cuts
 * out the value; Apply picks the conversion for that key and stores the result. The helpers report
 * no errors: a value out of range leaves the setting as it was or is clamped. Later lines
 * overwrite earlier ones, except hidden names, which add up.
 */
#include "run/configuration.h"

#include <cstdint>
#include <limits>
#include <string_view>

namespace vuno::run {

namespace {

// The switch in Apply has no default, so a new key needs a case there as well as a row in kKeys.
enum class Key {
  kSetAuto, kNoTone, kStopOnError, kMaxUser, kAddress, kEchoArea, kMecFile, kMecBestCount,
  kLogFile, kNoDispUser, kBestCount, kStartLog, kLastDay, kLastMon, kLastYea, kLastHou,
  kLastMin, kLastSec, kHtmlFile, kJsonFile, kCharset, kBoardName, kMergeNameCase,
};

struct KeyName {
  std::string_view text;  // as compared; its length is also the value column
  Key key;
};

// In the order they are compared. Six keys have no blank at their end.
constexpr KeyName kKeys[] = {
    {"SetAuto", Key::kSetAuto},       {"NoTone", Key::kNoTone},
    {"StopOnError", Key::kStopOnError}, {"MaxUser ", Key::kMaxUser},
    {"Address ", Key::kAddress},      {"EchoArea ", Key::kEchoArea},
    {"MecFile", Key::kMecFile},       {"MecBestCount ", Key::kMecBestCount},
    {"LogFile ", Key::kLogFile},      {"NoDispUser ", Key::kNoDispUser},
    {"BestCount ", Key::kBestCount},  {"StartLog", Key::kStartLog},
    {"LastDay ", Key::kLastDay},      {"LastMon ", Key::kLastMon},
    {"LastYea ", Key::kLastYea},      {"LastHou ", Key::kLastHou},
    {"LastMin ", Key::kLastMin},      {"LastSec ", Key::kLastSec},
    {"HtmlFile ", Key::kHtmlFile},    {"JsonFile ", Key::kJsonFile},
    {"Charset ", Key::kCharset},      {"BoardName ", Key::kBoardName},
    {"MergeNameCase", Key::kMergeNameCase},
};

// Blank and the control characters from tab to carriage return, whatever the locale.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A decimal integer as the C library reads one: white space, a sign, digits.
// Values beyond what 64 bits hold stop growing instead of overflowing.
int64_t ReadNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  // Below this ceiling value * 10 + 9 still fits into 64 bits. Further digits are skipped, so a
  // longer row of nines stops at 18 of them: no longer exact, but still far above every limit it
  // is compared with.
  constexpr int64_t kCeiling = std::numeric_limits<int64_t>::max() / 10 - 10;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (value < kCeiling) value = value * 10 + (text[i] - '0');
  }
  // Text without digits gives 0, and whatever follows the digits is ignored: "32767x" is 32767.
  return negative ? -value : value;
}

// Clamps where a plain cast could turn a huge number into a small or negative one.
int32_t ToInt32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// The block vuno writes counts years since 1900 (2026 is 126); a sysop who writes the
// year out means that year, not one since 1900.
int32_t YearsSince1900(int64_t v) { return ToInt32(v >= 1980 ? v - 1900 : v); }

// Drops inner blanks too, so "/bbs/my board/" becomes "/bbs/myboard/"; tabs stay.
std::string TextValue(std::string_view region) {
  std::string value;
  for (char c : region) {
    if (c != ' ') value.push_back(c);
  }
  return value;
}

// A board's name keeps the blanks between its words.
std::string TrimmedValue(std::string_view region) {
  const size_t first = region.find_first_not_of(' ');
  // For a region of blanks alone, substr at npos would throw.
  if (first == std::string_view::npos) return {};
  return std::string(region.substr(first, region.find_last_not_of(' ') - first + 1));
}

// Real blanks are dropped in both modes, so an underscore is the way to write one. O'Neil-Jr_2
// becomes "O'Neil-Jr 2" with punctuation kept and "ONeilJr 2" without; bytes above 126 are lost
// either way.
std::string NameValue(std::string_view region, bool keep_punctuation) {
  std::string name;
  for (char c : region) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '_') {
      name.push_back(' ');
    } else if (keep_punctuation ? (u >= 33 && u <= 126)
                                : ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                   (c >= '0' && c <= '9'))) {
      name.push_back(c);
    }
  }
  return name;
}

void Apply(Key key, std::string_view region, uint64_t next_line_position,
           const BuildProfile& profile, Settings& s) {
  switch (key) {
    case Key::kSetAuto: s.SetAuto = true; break;
    case Key::kNoTone: s.NoTone = true; break;
    case Key::kStopOnError: s.StopOnError = true; break;
    case Key::kMaxUser: s.MaxUser = TextValue(region); break;
    case Key::kAddress:
      s.Address = TextValue(region);
      // Set for an empty value too, which tells a given address from the default one.
      s.AddressGiven = true;
      break;
    case Key::kEchoArea: s.EchoArea = TextValue(region); break;
    case Key::kMecFile:
      s.MecFile = TextValue(region);
      s.MecFileGiven = true;
      break;
    case Key::kMecBestCount: {
      const int64_t n = ReadNumber(region);
      // 0 and 16 are passed over, not clamped, so an earlier valid line still counts.
      if (n >= 1 && n <= 15) s.MecBestCount = static_cast<int>(n);
      break;
    }
    case Key::kLogFile: s.LogFile = TextValue(region); break;
    case Key::kNoDispUser:
      // Names past the limit are dropped silently; the first ones stay. An empty name takes up a
      // place as well.
      if (s.HiddenNames.size() < profile.hidden_name_limit) {
        s.HiddenNames.push_back(NameValue(region, profile.hidden_names_keep_punctuation));
      }
      break;
    case Key::kBestCount: {
      const int64_t n = ReadNumber(region);
      if (n >= 1 && n <= profile.best_count_max) s.BestCount = static_cast<int>(n);
      break;
    }
    // The offset just behind this line is where the last-run block begins. "SetAuto" and
    // "StartLog" lines with CR LF take 9 and 10 bytes, which gives 19.
    case Key::kStartLog: s.StartLog = static_cast<int64_t>(next_line_position); break;
    case Key::kLastDay: s.LastDay = ToInt32(ReadNumber(region)); break;
    case Key::kLastMon: s.LastMon = ToInt32(ReadNumber(region)); break;
    case Key::kLastYea: s.LastYea = YearsSince1900(ReadNumber(region)); break;
    case Key::kLastHou: s.LastHou = ToInt32(ReadNumber(region)); break;
    case Key::kLastMin: s.LastMin = ToInt32(ReadNumber(region)); break;
    case Key::kLastSec: s.LastSec = ToInt32(ReadNumber(region)); break;
    case Key::kHtmlFile: s.HtmlFile = TextValue(region); break;
    case Key::kJsonFile: s.JsonFile = TextValue(region); break;
    case Key::kCharset:
      // An unknown name changes neither the charset nor CharsetGiven, as if the line were not
      // there.
      if (const std::optional<reports::Charset> charset = reports::CharsetNamed(TextValue(region))) {
        s.Charset = *charset;
        s.CharsetGiven = true;
      }
      break;
    case Key::kBoardName: s.BoardName = TrimmedValue(region); break;
    case Key::kMergeNameCase: s.MergeNameCase = true; break;
  }
}

}  // namespace

void ReadConfiguration(TextReader& reader, const BuildProfile& profile, Settings& settings) {
  reader.SkipByteOrderMark();
  std::string piece;
  while (reader.ReadPiece(piece)) {
    // Tested after the read, so a final piece without a line end is dropped before it can match.
    if (reader.at_eof()) break;
    const std::string_view line = AsCString(piece);
    // No key is the beginning of another, so at most one row fits a line.
    for (const KeyName& known : kKeys) {
      if (!line.starts_with(known.text)) continue;
      // Leaves the loop over the keys only: the line counts as known but sets nothing.
      if (!profile.reads_posting_keys && (known.key == Key::kAddress || known.key == Key::kEchoArea)) {
        break;
      }
      // The value runs from the key's column up to the line's last character, which
      // is taken to be the line end.
      const size_t column = known.text.size();
      // "LogFile x" with its line end has 10 characters and its value column is 8, so one
      // character remains. A line that ends at the column gives an empty region.
      const std::string_view region =
          line.size() > column + 1 ? line.substr(column, line.size() - 1 - column) : std::string_view();
      Apply(known.key, region, reader.raw_position(), profile, settings);
      break;
    }
  }
}

}  // namespace vuno::run
