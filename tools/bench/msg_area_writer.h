// Writes one *.MSG area from scratch, as a Unix tosser leaves it: a directory with a
// high-water-mark record as 1.msg and one file per message from 2.msg on, each the
// 190-byte header (both date stamps set), the control lines each ended by a CR, the
// text and one NUL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/bench/squish_base_writer.h"

namespace vuno::bench {

class MsgAreaWriter {
 public:
  // Creates the directory `path` (or empties it of message files), for exactly
  // `message_count` messages. Check ok() before adding.
  MsgAreaWriter(const std::string& path, int64_t message_count);

  [[nodiscard]] bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  void Add(const BaseMessage& message);

  // False (with error()) when a write failed or fewer messages were added than announced.
  [[nodiscard]] bool Finish();

  // The bytes of the message files, for the board's description.
  [[nodiscard]] int64_t DataBytes() const { return bytes_; }

 private:
  void WriteFile(const std::string& name, const std::vector<unsigned char>& bytes);

  std::string path_;
  int64_t message_count_;
  int64_t added_ = 0;
  int64_t bytes_ = 0;
  std::string error_;
};

}  // namespace vuno::bench
