/*
 * Turns the dates of a message into packed stamps, with the date word in the upper 16 bits and the
 * time word in the lower. Stored words are tested in both orders, while the ASCII field is eaten
 * from the front, each Take function moving the view past what it matched. Parsed and local times
 * meet in Pack, which checks no range, so its callers must pass fields that fit.
 */
#include "scan/msg/msg_dates.h"

#include <array>
#include <cstdint>

#include "common/le_bytes.h"

namespace vuno::scan {

namespace {

// 1 January 1985 packs to (5 << 9) | (1 << 5) | 1 = 2593, so a smaller word fails as a date in
// either position.
constexpr int kFirstPlausibleYear = 1985;

bool Plausible(uint16_t date, uint16_t time) {
  const int day = date & 0x1F;
  const int month = (date >> 5) & 0x0F;
  const int year = (date >> 9) + 1980;
  const int hour = time >> 11;
  const int minute = (time >> 5) & 0x3F;
  const int half_seconds = time & 0x1F;
  // Five bits cannot hold a day above 31, so only 0 is refused; half seconds can reach 31, hence
  // the limit of 29 (58 seconds).
  return day >= 1 && month >= 1 && month <= 12 && year >= kFirstPlausibleYear && hour <= 23 && minute <= 59 &&
         half_seconds <= 29;
}

// For 1986-01-01 02:34:56 the date word is 3105 and the time word 5212. An odd second is rounded
// down.
PackedStamp Pack(int year, int month, int day, int hour, int minute, int second) {
  const uint32_t date = static_cast<uint32_t>(((year - 1980) << 9) | (month << 5) | day);
  const uint32_t time = static_cast<uint32_t>((hour << 11) | (minute << 5) | (second / 2));
  return (date << 16) | time;
}

// Reads the decimal number at the front of `text` (at most `most` digits, at least
// one), stepping past it.
bool TakeNumber(std::string_view& text, size_t most, int& value) {
  size_t n = 0;
  value = 0;
  while (n < text.size() && n < most && text[n] >= '0' && text[n] <= '9') value = value * 10 + (text[n++] - '0');
  text.remove_prefix(n);
  return n > 0;
}

void SkipBlanks(std::string_view& text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
}

bool TakeBlanks(std::string_view& text) {
  const size_t before = text.size();
  SkipBlanks(text);
  return text.size() < before;
}

bool TakeChar(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

bool TakeLetters(std::string_view& text, std::string_view& word) {
  size_t n = 0;
  while (n < text.size() && ((text[n] >= 'A' && text[n] <= 'Z') || (text[n] >= 'a' && text[n] <= 'z'))) ++n;
  word = text.substr(0, n);
  text.remove_prefix(n);
  return n > 0;
}

// Gives 1 to 12, or 0 for an unknown name. OR with 0x20 folds case, which holds because
// TakeLetters passes letters only.
int MonthOf(std::string_view name) {
  static constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                               "jul", "aug", "sep", "oct", "nov", "dec"};
  if (name.size() != 3) return 0;
  for (size_t m = 0; m < kMonths.size(); ++m) {
    bool same = true;
    for (size_t i = 0; i < 3; ++i) same = same && (name[i] | 0x20) == kMonths[m][i];
    if (same) return static_cast<int>(m) + 1;
  }
  return 0;
}

}  // namespace

std::optional<PackedStamp> PlausibleStamp(const unsigned char* stored) {
  const uint16_t first = LoadLe16(stored);
  const uint16_t second = LoadLe16(stored + 2);
  // Date first wins if both orders are plausible.
  if (Plausible(first, second)) return (PackedStamp{first} << 16) | second;
  if (Plausible(second, first)) return (PackedStamp{second} << 16) | first;
  return std::nullopt;
}

std::optional<PackedStamp> AsciiDateStamp(std::string_view field) {
  const size_t nul = field.find('\0');
  std::string_view text = field.substr(0, nul);
  SkipBlanks(text);
  std::string_view word;
  int day = 0;
  int year = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  bool seadog = false;
  if (!text.empty() && text.front() >= '0' && text.front() <= '9') {
    if (!TakeNumber(text, 2, day) || !TakeBlanks(text)) return std::nullopt;
  } else {
    // The weekday is only a word; the day may stand padded with a blank (" 1").
    if (!TakeLetters(text, word) || !TakeBlanks(text) || !TakeNumber(text, 2, day) || !TakeBlanks(text)) {
      return std::nullopt;
    }
    seadog = true;
  }
  if (!TakeLetters(text, word) || !TakeBlanks(text)) return std::nullopt;
  const int month = MonthOf(word);
  // Exactly two digits are required: TakeNumber alone would accept "6" as 2006. Of "1986" it takes
  // "19", and the missing blank then fails.
  const size_t year_digits = text.size();
  if (!TakeNumber(text, 2, year) || year_digits - text.size() != 2 || !TakeBlanks(text)) return std::nullopt;
  if (!TakeNumber(text, 2, hour) || !TakeChar(text, ':') || !TakeNumber(text, 2, minute)) return std::nullopt;
  // After a weekday the seconds stay 0, and a trailing ":56" is left in the text, which fails the
  // test for emptiness below.
  if (!seadog && (!TakeChar(text, ':') || !TakeNumber(text, 2, second))) return std::nullopt;
  SkipBlanks(text);
  if (!text.empty() || month == 0 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }
  return Pack(year >= 80 ? 1900 + year : 2000 + year, month, day, hour, minute, second);
}

std::optional<PackedStamp> StampOfLocalTime(const LocalTime& t) {
  const int year = 1900 + t.year;
  // The year has seven bits, 0 to 127 from 1980.
  if (year < 1980 || year > 2107) return std::nullopt;
  return Pack(year, t.month + 1, t.mday, t.hour, t.minute, t.second);
}

}  // namespace vuno::scan
