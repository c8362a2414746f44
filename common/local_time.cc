#include "common/local_time.h"

#include "common/format.h"

namespace vuno {

std::string AscTimeText(const LocalTime& t) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const char* day = t.wday >= 0 && t.wday < 7 ? kDays[t.wday] : "???";
  const char* month = t.month >= 0 && t.month < 12 ? kMonths[t.month] : "???";
  return Format("%s %s%3d %02d:%02d:%02d %d\n",
                {day, month, t.mday, t.hour, t.minute, t.second, int64_t{t.year} + 1900});
}

}  // namespace vuno
