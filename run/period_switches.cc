/*
 * Turns the command line into a PeriodSwitches or the first problem met. ReadPeriodSwitches walks
 * the arguments once: Recognise names the switch and splits off an attached value, then ParseWhen
 * or ParseDays checks the value and Chosen packs the moment into a stamp. Whether the period has
 * any length is decided last, from the stamps and not the calendar times. Arguments that are none
 * of these switches are passed over.
 */
#include "run/period_switches.h"

#include <array>

namespace vuno::run {

namespace {

constexpr int kFirstYear = 1980;  // what a packed stamp can hold
constexpr int kLastYear = 2107;

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, as it indexes the table.
int DaysInMonth(int year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[static_cast<size_t>(month - 1)];
}

// The number of `width` digits at `at`, or -1.
int Digits(std::string_view text, size_t at, size_t width) {
  // The caller guarantees that at + width lies inside the text. Signs and blanks are refused, and
  // callers ask for at most five digits, so an int can't overflow.
  int value = 0;
  for (size_t i = at; i < at + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// The seconds are halved for the stamp, so 10:00:00 and 10:00:01 share one.
ChosenTime Chosen(const LocalTime& t) {
  return {t, PackLastRun(t.mday, t.month + 1, t.year, t.hour, t.minute, t.second / 2)};
}

// The run's start less `days` x 24 hours, kept inside what a stamp can hold: a start
// before 1980 counts every message there can be.
LocalTime DaysBack(Clock& clock, int days) {
  // Widened before multiplying: 36500 x 86400 is 3,153,600,000, more than a 32-bit int holds.
  const LocalTime t = clock.At(clock.Seconds() - int64_t{days} * 86400);
  if (t.year + 1900 < kFirstYear) return CalendarTime(kFirstYear, 1, 1, 0, 0, 0);
  if (t.year + 1900 > kLastYear) return CalendarTime(kLastYear, 12, 31, 23, 59, 59);
  return t;
}

std::optional<int> ParseDays(std::string_view text) {
  // The limit counts characters, not value: 0030 passes as 30, but 000007 is refused.
  if (text.empty() || text.size() > 5) return std::nullopt;
  const int days = Digits(text, 0, text.size());
  if (days < 1 || days > kMostDays) return std::nullopt;
  return days;
}

// The values index kNames and seen, so the order here and in kNames must agree.
enum Switch : size_t { kSince, kDays, kUntil, kHtml, kJson, kSwitchCount };
constexpr std::array<std::string_view, kSwitchCount> kNames = {"--since", "--days", "--until", "--html",
                                                               "--json"};

// Which switch `arg` is, with its value when it is attached after "=".
std::optional<Switch> Recognise(std::string_view arg, std::optional<std::string_view>& attached) {
  for (size_t s = 0; s < kSwitchCount; ++s) {
    const std::string_view name = kNames[s];
    if (arg == name) return static_cast<Switch>(s);
    // Only an = right after the name attaches a value, so --sincere is not taken for --since.
    if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
      attached = arg.substr(name.size() + 1);
      return static_cast<Switch>(s);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<LocalTime> ParseWhen(std::string_view text, bool end_of_day) {
  // The length picks the form and keeps the fixed positions read below inside the text.
  if (text.size() != 10 && text.size() != 16 && text.size() != 19) return std::nullopt;
  if (text[4] != '-' || text[7] != '-') return std::nullopt;
  const int year = Digits(text, 0, 4);
  const int month = Digits(text, 5, 2);
  const int day = Digits(text, 8, 2);
  // The -1 of Digits falls below each lower bound, so non-digits are refused here too. The month
  // is checked before DaysInMonth indexes with it.
  if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month)) {
    return std::nullopt;
  }
  if (text.size() == 10) {
    return end_of_day ? CalendarTime(year, month, day, 23, 59, 59) : CalendarTime(year, month, day, 0, 0, 0);
  }
  if (text[10] != 'T' || text[13] != ':' || (text.size() == 19 && text[16] != ':')) return std::nullopt;
  const int hour = Digits(text, 11, 2);
  const int minute = Digits(text, 14, 2);
  const int second = text.size() == 19 ? Digits(text, 17, 2) : 0;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
  return CalendarTime(year, month, day, hour, minute, second);
}

PeriodSwitchesRead ReadPeriodSwitches(std::span<const std::string_view> args, Clock& clock) {
  PeriodSwitchesRead read;
  PeriodSwitches& out = read.switches;
  std::array<bool, kSwitchCount> seen{};
  const auto fail = [&](SwitchFault fault, Switch s, std::string_view value = {}) {
    read.problem = SwitchProblem{fault, std::string(kNames[s]), std::string(value)};
    return read;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    std::optional<std::string_view> value;
    const std::optional<Switch> which = Recognise(args[i], value);
    if (!which) continue;
    const Switch s = *which;
    // An attached empty value counts as given, so --json= does not take the next argument but
    // fails as kNoValue.
    if (!value && i + 1 < args.size() && !args[i + 1].starts_with('-')) value = args[++i];
    // Checked before the value, so a bare second --days is kTwice, not kNoValue.
    if (seen[s]) return fail(SwitchFault::kTwice, s);
    seen[s] = true;
    if (!value || value->empty()) return fail(SwitchFault::kNoValue, s);
    switch (s) {
      case kSince:
      case kUntil: {
        const std::optional<LocalTime> when = ParseWhen(*value, s == kUntil);
        if (!when) return fail(SwitchFault::kBadTime, s, *value);
        // --since and --days fill the same field, so whichever stands second is refused and named.
        if (s == kSince && seen[kDays]) return fail(SwitchFault::kSinceAndDays, s);
        (s == kSince ? out.since : out.until) = Chosen(*when);
        break;
      }
      case kDays: {
        const std::optional<int> days = ParseDays(*value);
        if (!days) return fail(SwitchFault::kBadDays, s, *value);
        if (seen[kSince]) return fail(SwitchFault::kSinceAndDays, s);
        out.since = Chosen(DaysBack(clock, *days));
        break;
      }
      case kHtml:
        out.html_file = std::string(*value);
        break;
      case kJson:
        out.json_file = std::string(*value);
        break;
      case kSwitchCount:
        break;
    }
  }
  // An end at 10:00:01 has the stamp of a start at 10:00:00 and is refused.
  if (out.since && out.until && out.until->stamp <= out.since->stamp) {
    return fail(SwitchFault::kUntilNotLater, kUntil);
  }
  return read;
}

}  // namespace vuno::run
