#include "scan/extra_tally.h"

#include <cstring>

namespace vuno::scan {

namespace {

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

AreaFormat FormatOfPath(std::string_view path) {
  if (EndsWith(path, ".JHR") || EndsWith(path, ".jhr")) return AreaFormat::kJam;
  return AreaFormat::kSquish;
}

std::string_view CutAtNul(std::string_view text) {
  return text.substr(0, ::strnlen(text.data(), text.size()));
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the reply mark at the start of `text`, or 0 when there is none.
size_t ReplyMarkLength(std::string_view text) {
  if (text.size() < 3 || (text[0] != 'R' && text[0] != 'r') || (text[1] != 'E' && text[1] != 'e')) return 0;
  size_t i = 2;
  if (text[i] == '^') {
    ++i;
    const size_t digits = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i == digits) return 0;
  } else if (text[i] == '[') {
    ++i;
    const size_t digits = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i == digits || i >= text.size() || text[i] != ']') return 0;
    ++i;
  }
  return i < text.size() && text[i] == ':' ? i + 1 : 0;
}

}  // namespace

ExtraTally::ExtraTally()
    : receivers_(seed_), subjects_(seed_), area_receivers_(seed_), area_subjects_(seed_) {}

void ExtraTally::AreaFailed(const std::string& data_path) {
  MergeArea();
  areas_.push_back({.path = data_path, .format = AreaFormat::kNone, .status = AreaStatus::kMissing});
}

void ExtraTally::AreaBegun(const std::string& data_path) {
  MergeArea();
  areas_.push_back({.path = data_path, .format = FormatOfPath(data_path)});
}

void ExtraTally::AreaEnded(int64_t header_count, bool damaged) {
  MergeArea();
  if (areas_.empty()) return;
  areas_.back().messages = header_count;
  if (damaged) areas_.back().status = AreaStatus::kDamaged;
}

void ExtraTally::Count(const NewerMessage& message) {
  if (!areas_.empty()) ++areas_.back().newer;
  const uint32_t time = message.arrived & 0xFFFF;
  const uint32_t date = message.arrived >> 16;
  const uint32_t hour = time >> 11;
  if (hour < 24) ++hours_[hour];
  if (date != last_date_) {
    last_date_ = date;
    last_weekday_ = Weekday(static_cast<int>(date >> 9) + 1980, static_cast<int>((date >> 5) & 0x0F),
                            static_cast<int>(date & 0x1F));
  }
  if (last_weekday_ >= 0) ++weekdays_[static_cast<size_t>(last_weekday_)];
  area_receivers_.Add(CutAtNul(message.to), 1);
  area_subjects_.Add(NormaliseSubject(CutAtNul(message.subject)), 1);
}

void ExtraTally::MergeArea() {
  receivers_.AddAll(area_receivers_);
  subjects_.AddAll(area_subjects_);
  area_receivers_.Clear();
  area_subjects_.Clear();
}

std::string_view NormaliseSubject(std::string_view subject) {
  for (;;) {
    size_t i = 0;
    while (i < subject.size() && IsBlank(subject[i])) ++i;
    const size_t mark = ReplyMarkLength(subject.substr(i));
    if (mark == 0) return subject.substr(i);
    subject.remove_prefix(i + mark);
  }
}

int Weekday(int year, int month, int day) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return -1;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return -1;
  // Days since 1 March of year 0, the civil-calendar count.
  const int y = month <= 2 ? year - 1 : year;
  const int era = y / 400;
  const int yoe = y - era * 400;
  const int mp = (month + 9) % 12;
  const int doy = (153 * mp + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int64_t days = int64_t{era} * 146097 + doe - 719468;  // 0 is 1 January 1970, a Thursday
  return static_cast<int>(((days % 7) + 7 + 3) % 7);
}

}  // namespace vuno::scan
