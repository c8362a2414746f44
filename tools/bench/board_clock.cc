// Conversions between board seconds, calendar moments and the stored date forms.
// Calendar arithmetic goes through <chrono>, so leap years need no code here.

#include "tools/bench/board_clock.h"

#include <chrono>
#include <cstdio>

namespace vuno::bench {
namespace {

// Turns calendar moments into second counts and back, and packs them into DOS date and time words.
// DateWord and TimeWord hold the packed layout in one place: DosStamp splits the two words into
// bytes and PackedOrder joins them into one number, so both drop an odd second alike. The year
// must lie in 1980 to 2107 to fit its seven bits.
uint16_t DateWord(const BoardMoment& m) {
  return static_cast<uint16_t>(((m.year - kFirstDosYear) << 9) | (m.month << 5) | m.day);
}

uint16_t TimeWord(const BoardMoment& m) {
  return static_cast<uint16_t>((m.hour << 11) | (m.minute << 5) | (m.second / 2));
}

}  // namespace

BoardSeconds ToBoardSeconds(const BoardMoment& m) {
  using namespace std::chrono;
  // A day past the end of its month rolls into the next one here, so 31 April counts as 1 May.
  const sys_days day = year{m.year} / month{static_cast<unsigned>(m.month)} /
                       std::chrono::day{static_cast<unsigned>(m.day)};
  return static_cast<BoardSeconds>(day.time_since_epoch().count()) * 86400 + m.hour * 3600 +
         m.minute * 60 + m.second;
}

BoardMoment ToBoardMoment(BoardSeconds seconds) {
  using namespace std::chrono;
  BoardSeconds days = seconds / 86400;
  BoardSeconds rest = seconds % 86400;
  // Division truncates toward zero, so moments before 1970 borrow a day: -1 gives day 0 and rest
  // -1, which becomes day -1 at 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  const year_month_day ymd{sys_days{std::chrono::days{days}}};
  BoardMoment m;
  m.year = static_cast<int>(ymd.year());
  m.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  m.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  m.hour = static_cast<int>(rest / 3600);
  m.minute = static_cast<int>(rest / 60 % 60);
  m.second = static_cast<int>(rest % 60);
  return m;
}

std::array<unsigned char, 4> DosStamp(const BoardMoment& m) {
  const uint16_t date = DateWord(m);
  const uint16_t time = TimeWord(m);
  return {static_cast<unsigned char>(date), static_cast<unsigned char>(date >> 8),
          static_cast<unsigned char>(time), static_cast<unsigned char>(time >> 8)};
}

uint32_t PackedOrder(const BoardMoment& m) {
  // The time word fits 16 bits, so it cannot spill into the date half.
  return (static_cast<uint32_t>(DateWord(m)) << 16) | TimeWord(m);
}

std::string DateText(const BoardMoment& m) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[32];
  // The month indexes kMonths directly and must be 1 to 12.
  std::snprintf(text, sizeof text, "%02d %s %02d  %02d:%02d:%02d", m.day, kMonths[m.month - 1],
                m.year % 100, m.hour, m.minute, m.second);
  return text;
}

}  // namespace vuno::bench
