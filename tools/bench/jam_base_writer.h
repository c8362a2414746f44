// Writes one JAM area (.JHR headers, .JDT texts, .JDX index and an empty .JLR) from
// scratch, as a tosser leaves it after appending every message at the end: headers
// and texts back to back in message order, one index record per message, subfields
// as a Unix tosser writes them (names, subject, MSGID, PID, a time-zone kludge, PATH
// and SEEN-BY). Output goes through large buffered writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/bench/squish_base_writer.h"

namespace vuno::bench {

class JamBaseWriter {
 public:
  // Creates (or empties) the four files of `base_path`, for exactly `message_count`
  // messages. Check ok() before adding.
  JamBaseWriter(const std::string& base_path, int64_t message_count);
  ~JamBaseWriter();
  JamBaseWriter(const JamBaseWriter&) = delete;
  JamBaseWriter& operator=(const JamBaseWriter&) = delete;

  [[nodiscard]] bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // Appends the next message: dates from its stored forms, the arrival as the date
  // processed; from, to, subject and the MSGID and PID lines of its control as
  // subfields.
  void Add(const BaseMessage& message);

  // Writes the fixed header and the index and closes the files. False (with error())
  // when a write failed or fewer messages were added than announced.
  [[nodiscard]] bool Finish();

  // The bytes of the header and text files, for the board's description.
  [[nodiscard]] int64_t DataBytes() const { return static_cast<int64_t>(header_end_ + text_end_); }

 private:
  void Fail(const std::string& what);
  void Flush();

  std::string header_path_;
  int header_fd_ = -1;
  int text_fd_ = -1;
  int index_fd_ = -1;
  int64_t message_count_;
  int64_t added_ = 0;
  uint64_t header_end_ = 0;
  uint64_t text_end_ = 0;
  std::vector<unsigned char> headers_;
  std::vector<unsigned char> texts_;
  std::vector<unsigned char> index_;
  std::string error_;
};

}  // namespace vuno::bench
