/*
 * Computes the format's checksum, appends subfields to a header held in memory, and converts
 * between JAM dates and packed stamps. Both date directions go through a day count: StampOfDate
 * splits off the time of day and turns the days into a date with CivilFromDays, DateOfStoredStamp
 * goes back with DaysFromCivil. The clock fields are taken as they stand, with no time zone
 * applied.
 */
#include "common/jam_format.h"

#include <array>
#include <cstring>

#include "common/le_bytes.h"

namespace vuno::jam {

namespace {

constexpr uint32_t kSecondsPerDay = 86400;
// Ten years of 365 days and the leap days of 1972 and 1976.
constexpr uint32_t kDaysTo1980 = 3652;  // 1970-01-01 to 1980-01-01

std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

// Days since 1970-01-01 of a civil date and back, in the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // January and February count as the end of the year before, so the leap day comes last and the
  // month formula needs no leap case.
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t* year, unsigned* month, unsigned* day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *day = doy - (153 * mp + 2) / 5 + 1;
  *month = mp < 10 ? mp + 3 : mp - 9;
  *year = static_cast<int64_t>(yoe) + era * 400 + (*month <= 2 ? 1 : 0);
}

}  // namespace

uint32_t Crc(const unsigned char* data, size_t n, bool lower_ascii) {
  static const std::array<uint32_t, 256> table = MakeCrcTable();
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = data[i];
    if (lower_ascii && c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    crc = table[(crc ^ c) & 0xFF] ^ (crc >> 8);
  }
  return crc;
}

// `data` must not point into `header`: the resize may move its bytes.
void AppendSubfield(std::vector<unsigned char>& header, uint16_t id, std::string_view data) {
  const size_t at = header.size();
  header.resize(at + kSubfieldHeaderSize + data.size());
  StoreLe16(header.data() + at, id);
  StoreLe16(header.data() + at + 2, 0);
  StoreLe32(header.data() + at + 4, static_cast<uint32_t>(data.size()));
  if (!data.empty()) std::memcpy(header.data() + at + kSubfieldHeaderSize, data.data(), data.size());
}

PackedStamp StampOfDate(uint32_t seconds) {
  const uint32_t days = seconds / kSecondsPerDay;
  if (days < kDaysTo1980) return 0;
  int64_t year = 0;
  unsigned month = 0;
  unsigned day = 0;
  CivilFromDays(days, &year, &month, &day);
  const uint32_t in_day = seconds % kSecondsPerDay;
  // Year from 1980 in the bits from 9 up, month in 5 to 8, day in 0 to 4: 1996-05-17 gives 8192 +
  // 160 + 17 = 8369. Seconds of 32 bits end in 2106, so the year takes at most seven bits.
  const uint32_t date = (static_cast<uint32_t>(year - 1980) << 9) | (month << 5) | day;
  // An odd second is lost: 31 is packed as 15, which stands for 30.
  const uint32_t time = ((in_day / 3600) << 11) | ((in_day / 60 % 60) << 5) | (in_day % 60 / 2);
  return (date << 16) | time;
}

uint32_t DateOfStoredStamp(const unsigned char* stored) {
  const uint16_t date = LoadLe16(stored);
  const uint16_t time = LoadLe16(stored + 2);
  const int64_t days = DaysFromCivil(1980 + (date >> 9), (date >> 5) & 0x0F, date & 0x1F);
  const int64_t seconds = days * kSecondsPerDay + (time >> 11) * 3600 + ((time >> 5) & 0x3F) * 60 +
                          (time & 0x1F) * 2;
  return seconds < 0 ? 0 : static_cast<uint32_t>(seconds);
}

}  // namespace vuno::jam
