// The bytes of *.MSG message files as tossers and editors write them, for tests of the
// readers: a 190-byte header and the text, every number a little-endian word, the
// eight date bytes at 176 in either layout. Also an in-memory directory of such files
// behind the MessageDirectory seam, for walks that need no file system, and a reader
// of the header fields for tests of the writer.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "common/message_directory.h"
#include "testing/bytes.h"

namespace vuno::testing {

inline constexpr size_t kMsgHeader = 190;
inline constexpr uint16_t kMsgLocal = 0x0100;
inline constexpr uint16_t kMsgSent = 0x0008;

// A packed DOS stamp as stored: the date word, then the time word (seconds halved).
std::array<unsigned char, 4> MsgStamp(int year, int month, int day, int hour, int minute, int second);
// The same with the time word first, as one old writer stores it.
std::array<unsigned char, 4> MsgStampTimeFirst(int year, int month, int day, int hour, int minute, int second);

struct MsgFields {
  std::string from;
  std::string to = "All";
  std::string subject = "Hello";
  std::string ascii_date;  // up to 20 bytes, NUL-padded
  uint16_t times_read = 0;
  uint16_t dest_node = 0;
  uint16_t orig_node = 0;
  uint16_t cost = 0;
  uint16_t orig_net = 0;
  uint16_t dest_net = 0;
  std::array<unsigned char, 4> written{};  // at 176; zero words are the original layout's zones
  std::array<unsigned char, 4> arrived{};  // at 180
  uint16_t reply_to = 0;
  uint16_t attribute = 0;
  uint16_t next_reply = 0;
  std::string text = "Hello\r";  // stored as it is after the header: add the NUL where wanted
};

// The file. The text fields are NUL-padded; one that fills its width has no NUL.
// Throws std::length_error for a field longer than its width.
Bytes BuildMsgFile(const MsgFields& fields);

// An echo message of `from`, arrived at the given local time, written a day earlier.
MsgFields MsgEcho(const std::string& from, int year, int month, int day, int hour = 12, int minute = 0);

// The header fields of a message file (the texts cut at their first NUL) and its text;
// empty when the file is shorter than a header.
std::optional<MsgFields> ReadMsgFile(const Bytes& bytes);

// A directory held in memory. Entries are files with bytes, or other kinds of entry.
class MemoryMessageDirectory : public MessageDirectory {
 public:
  enum class Kind { kRegular, kOther, kUnreadable };
  struct Entry {
    Kind kind = Kind::kRegular;
    Bytes bytes;
    int64_t modified = 0;
    std::optional<LocalTime> born;
  };

  MemoryMessageDirectory& Add(const std::string& name, Bytes bytes, int64_t modified = 0,
                              std::optional<LocalTime> born = std::nullopt);
  MemoryMessageDirectory& AddOther(const std::string& name, Kind kind);

  const std::vector<std::string>& names() const override { return names_; }
  std::optional<int64_t> ModifiedTime(size_t index) override;
  Opened Open(size_t index) override;
  // How often each name was opened.
  int opens(const std::string& name) const;
  // Files in the cache or not: a cold file is not read without waiting, and says how
  // often it was told it will be read.
  void SetCold(bool cold) { cold_ = cold; }
  int advised() const { return advised_; }

 private:
  std::vector<std::string> names_;
  std::vector<Entry> entries_;
  std::map<std::string, int> opens_;
  bool cold_ = false;
  int advised_ = 0;
};

}  // namespace vuno::testing
