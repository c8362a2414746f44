/*
 * Turns bench messages into a directory of numbered files. The constructor prepares the directory
 * and writes 1.msg, each Add builds one file in memory and hands it to WriteFile, and Finish
 * compares the count with the one announced. Failures collect in error_, which is never cleared,
 * so after the first one Add does nothing and Finish returns false.
 */
#include "tools/bench/msg_area_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "common/le_bytes.h"

namespace vuno::bench {

namespace {

constexpr size_t kHeader = 190;

// Zero filling pads short fields with NULs; longer ones are cut, so a 40-byte name keeps its first
// 36 bytes.
std::vector<unsigned char> Header(std::string_view from, std::string_view to, std::string_view subject) {
  std::vector<unsigned char> file(kHeader, 0);
  std::copy_n(from.begin(), std::min<size_t>(from.size(), 36), file.begin());
  std::copy_n(to.begin(), std::min<size_t>(to.size(), 36), file.begin() + 36);
  std::copy_n(subject.begin(), std::min<size_t>(subject.size(), 72), file.begin() + 72);
  return file;
}

}  // namespace

MsgAreaWriter::MsgAreaWriter(const std::string& path, int64_t message_count)
    : path_(path), message_count_(message_count) {
  std::error_code error;
  std::filesystem::create_directories(path_, error);
  if (error) {
    error_ = "cannot make " + path_ + ": " + error.message();
    return;
  }
  // Files left by a longer earlier run would otherwise remain beside the new ones.
  for (const auto& entry : std::filesystem::directory_iterator(path_, error)) {
    if (entry.path().extension() == ".msg") std::filesystem::remove(entry.path(), error);
  }
  std::vector<unsigned char> mark = Header("CrashMail II", "All", "HighWater mark");
  WriteFile("1.msg", mark);
}

void MsgAreaWriter::WriteFile(const std::string& name, const std::vector<unsigned char>& bytes) {
  const std::string path = path_ + "/" + name;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error_ = "cannot write " + path + ": " + std::strerror(errno);
    return;
  }
  const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  // The close comes first in the condition so that the descriptor is released even after a short
  // write, which counts as a failure.
  if (::close(fd) != 0 || !written) error_ = "cannot write " + path;
  bytes_ += static_cast<int64_t>(bytes.size());
}

void MsgAreaWriter::Add(const BaseMessage& m) {
  if (!ok()) return;
  // The next file number is added_ + 2, so the last possible file is 65535.msg, after 65534
  // messages.
  if (added_ >= message_count_ || added_ + 2 > 65535) {
    error_ = "more messages than a *.MSG area holds or was announced";
    return;
  }
  std::vector<unsigned char> file = Header(m.from, m.to, m.subject);
  // At most 19 bytes are copied, so byte 163 stays NUL.
  std::copy_n(m.date_text.begin(), std::min<size_t>(m.date_text.size(), 19), file.begin() + 144);
  StoreLe16(file.data() + 168, m.orig[2]);
  StoreLe16(file.data() + 172, m.orig[1]);
  std::copy_n(m.written, 4, file.begin() + 176);
  std::copy_n(m.arrived, 4, file.begin() + 180);
  StoreLe16(file.data() + 186, static_cast<uint16_t>(m.attr & 0xFFFF));
  // Searching from at + 1 skips the \x01 that opens the current line, and min turns npos into the
  // end. "\x01AB\x01C" is cut at 3 and 5, giving "\x01AB\r\x01C\r".
  for (size_t at = 0; at < m.control.size();) {
    const size_t next = std::min(m.control.find('\x01', at + 1), m.control.size());
    file.insert(file.end(), m.control.begin() + static_cast<std::ptrdiff_t>(at),
                m.control.begin() + static_cast<std::ptrdiff_t>(next));
    file.push_back('\r');
    at = next;
  }
  file.insert(file.end(), m.text.begin(), m.text.end());
  file.push_back(0);
  WriteFile(std::to_string(added_ + 2) + ".msg", file);
  ++added_;
}

bool MsgAreaWriter::Finish() {
  // Testing ok() first keeps an earlier write error from being replaced by the count message.
  if (ok() && added_ != message_count_) error_ = "fewer messages than announced";
  return ok();
}

}  // namespace vuno::bench
