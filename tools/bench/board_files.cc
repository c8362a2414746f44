// Writes the small files of a board. Text files use LF line ends, as the
// program's own files do on POSIX systems.

#include "tools/bench/board_files.h"

#include <cstdio>
#include <fstream>

namespace vuno::bench {
namespace {

// Builds each small file of the board as one string in memory and hands it to WriteText, whose
// result tells the caller whether the write succeeded. DescribeShape supplies the line that goes
// into both the configuration's leading comment and the description file. It leaves out the number
// of threads, which has no influence on the bytes of a board.
constexpr size_t kUserRecordSize = 240;
constexpr size_t kUserNameSize = 36;
constexpr size_t kUserCity = 36;
constexpr size_t kUserStructLen = 161;

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes the buffer, and a failed flush sets the stream's error state. Testing the
  // stream before the close could miss a full disk.
  out.close();
  return static_cast<bool>(out);
}

std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

}  // namespace

std::string DescribeShape(const BoardShape& s) {
  char text[400];
  std::snprintf(text, sizeof text,
                "areas=%d messages=%d writers=%d text_bytes=%d users=%d overlap=%d seed=%llu "
                "last_run=%04d-%02d-%02dT%02d:%02d:%02d span_days=%d older=%d zipf=%g",
                s.areas, s.messages, s.writers, s.text_bytes, s.users, s.user_overlap_percent,
                static_cast<unsigned long long>(s.seed), s.last_run.year, s.last_run.month,
                s.last_run.day, s.last_run.hour, s.last_run.minute, s.last_run.second,
                s.span_days, s.older_percent, s.zipf_exponent);
  // Said only when set, so Squish boards of earlier shapes keep their bytes.
  std::string described = text;
  if (s.format != "squish") described += " format=" + s.format;
  if (s.shuffled_chain) described += " chain=shuffled";
  return described;
}

bool WriteUserFile(const std::string& path, const std::vector<std::string>& names) {
  // The zero fill pads names shorter than their field and leaves the unused parts of each record
  // at NUL.
  std::string bytes(names.size() * kUserRecordSize, '\0');
  for (size_t i = 0; i < names.size(); ++i) {
    char* record = bytes.data() + i * kUserRecordSize;
    // Copies at most 36 bytes and adds no terminator, so a longer name is cut and cannot run into
    // the city field behind it.
    names[i].copy(record, kUserNameSize);
    std::string("Benchville").copy(record + kUserCity, kUserNameSize);
    // The length is stored in units of 20 bytes: 240 / 20 = 12.
    record[kUserStructLen] = static_cast<char>(kUserRecordSize / 20);
  }
  return WriteText(path, bytes);
}

bool WriteConfiguration(const std::string& path, const std::string& folder,
                        const BoardShape& shape) {
  const BoardMoment& m = shape.last_run;
  std::string text;
  text += "; Benchmark board: " + DescribeShape(shape) + "\n";
  text += "Address 2:240/1234\n";
  text += "MaxUser " + folder + "/\n";
  text += "MecFile\n";
  text += "MecBestCount 15\n";
  text += "SetAuto\n";
  text += "StartLog\n";
  text += "LastDay " + TwoDigits(m.day) + "\n";
  text += "LastMon " + TwoDigits(m.month) + "\n";
  // Years count from 1900, so 2022 is written as 122; the two digits are only a minimum width.
  text += "LastYea " + TwoDigits(m.year - 1900) + "\n";
  text += "LastHou " + TwoDigits(m.hour) + "\n";
  text += "LastMin " + TwoDigits(m.minute) + "\n";
  // Seconds are written in two-second units, as in the DOS time word: 59 becomes 29.
  text += "LastSec " + TwoDigits(m.second / 2) + "\n";
  return WriteText(path, text);
}

bool WriteAreaList(const std::string& path, const std::vector<std::string>& areas) {
  std::string text;
  for (const std::string& area : areas) text += area + "\n";
  return WriteText(path, text);
}

bool WriteBulletinFrame(const std::string& folder) {
  // A failure on the first file skips the second.
  return WriteText(folder + "/top.mec", "[cls][yellow]Benchmark board[white]\n") &&
         WriteText(folder + "/bottom.mec", "[lightgray]End of the list.\n");
}

bool WriteDescription(const std::string& path, const BoardShape& shape, const BoardTotals& t) {
  std::string text = "shape " + DescribeShape(shape) + "\n";
  text += "messages " + std::to_string(t.messages) + "\n";
  text += "newer " + std::to_string(t.newer) + "\n";
  text += "newer_writers " + std::to_string(t.newer_writers) + "\n";
  text += "data_bytes " + std::to_string(t.data_bytes) + "\n";
  return WriteText(path, text);
}

}  // namespace vuno::bench
