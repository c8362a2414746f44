// Writes one Squish area (.SQD data file and .SQI index) from scratch, as the
// message-base library would have left it after appending every message at the
// end of the file: one contiguous message chain, no free frames, an index record
// per message. Output goes through large buffered writes. On request the chain
// visits the frames in another order than they lie in the file, as in a base aged
// by years of trimming and free-frame reuse.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vuno::bench {

struct BaseMessage {
  std::string_view from;
  std::string_view to;
  std::string_view subject;
  uint32_t attr = 0;               // the MSGUID bit is added by the writer
  uint16_t orig[4] = {};           // zone, net, node, point
  unsigned char written[4] = {};   // stored date form: DOS date word, DOS time word
  unsigned char arrived[4] = {};
  std::string_view date_text;      // "DD Mon YY  HH:MM:SS", at most 19 bytes
  std::string_view control;        // kludge lines, stored without a trailing NUL
  std::string_view text;
};

// The index hash of a to-name: lower-cases only 'A'..'Z', folds the top nibble
// back with OR as all Squish software does, keeps 31 bits.
uint32_t SquishNameHash(std::string_view name);

class SquishBaseWriter {
 public:
  // Creates (or empties) `base_path` + ".SQD" and + ".SQI", for exactly
  // `message_count` messages. Check ok() before adding. With `chain_rank` (one
  // entry per message, a permutation of 0 .. message_count - 1) the k-th message
  // added lies k-th in the file but stands at place chain_rank[k] of the chain;
  // without it the two orders are the same.
  SquishBaseWriter(const std::string& base_path, int64_t message_count,
                   std::vector<uint32_t> chain_rank = {});
  ~SquishBaseWriter();
  SquishBaseWriter(const SquishBaseWriter&) = delete;
  SquishBaseWriter& operator=(const SquishBaseWriter&) = delete;

  [[nodiscard]] bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // Appends the next message; the last of `message_count` ends the chain.
  void Add(const BaseMessage& message);

  // Writes the base header and the index and closes both files. False (with
  // error()) when a write failed or fewer messages were added than announced.
  [[nodiscard]] bool Finish();

 private:
  void Fail(const std::string& what);
  void FlushData();
  void LinkShuffledChain();

  std::string data_path_;
  std::string index_path_;
  int data_fd_ = -1;
  int index_fd_ = -1;
  int64_t message_count_;
  int64_t added_ = 0;
  uint32_t end_frame_ = 256;
  uint32_t last_frame_ = 0;
  std::vector<unsigned char> buffer_;
  std::vector<unsigned char> index_;
  std::vector<uint32_t> chain_rank_;
  std::vector<uint32_t> frame_at_rank_;  // shuffled chains only
  std::string error_;
};

}  // namespace vuno::bench
