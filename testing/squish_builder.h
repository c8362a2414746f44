// SquishBuilder: builds a Squish message base (.SQD and .SQI bytes) in memory, laid out
// the way the message-base library keeps one, for tests of the readers and writers.
// Tests damage the result afterwards with the edits of testing/bytes.h and the offsets
// of testing/squish_layout.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testing/bytes.h"

namespace vuno::testing {

using StoredStamp = std::array<unsigned char, 4>;

// The 4 stored bytes of a message date: the DOS date word (day, month, years since
// 1980), then the DOS time word (seconds / 2, minutes, hours), each little-endian.
// Values are put into their bit fields without range checks beyond masking.
// StoredDate(1995, 9, 1, 12, 0, 0) is 21 1F 00 60.
StoredStamp StoredDate(int year, int month, int day, int hour, int minute, int second);

struct FidoAddress {
  uint16_t zone = 0;
  uint16_t net = 0;
  uint16_t node = 0;
  uint16_t point = 0;
  bool operator==(const FidoAddress&) const = default;
};

// One message's stored header fields and content. Texts are raw bytes; the name and
// subject fields are NUL-padded to their width when stored and may fill it wholly
// (from/to 36 bytes, subject 72, date_text 20). Longer values make Build() throw
// std::length_error.
struct SquishMessage {
  std::string from{};
  std::string to{};
  std::string subject{};
  uint32_t attr = 0;  // the builder adds the MSGUID bit unless SetMsgUid(false)
  FidoAddress orig{};
  FidoAddress dest{};
  StoredStamp date_written{};
  StoredStamp date_arrived{};
  int16_t utc_ofs = 0;
  uint32_t replyto = 0;
  std::array<uint32_t, 9> replies{};
  uint32_t umsgid = 0;    // builder: 0 = the next UMSGID in turn; reader: the stored field
  std::string date_text{};  // FTS-0001 "DD Mon YY  HH:MM:SS", or empty (zeros)
  std::string control{};    // stored as given: exactly clen bytes
  std::string text{};       // stored as given
  bool operator==(const SquishMessage&) const = default;
};

enum class SuffixCase { kUpper, kLower };

// A built base and where its frames lie.
struct SquishBase {
  Bytes sqd;
  Bytes sqi;
  std::vector<uint32_t> message_frames;  // frame offsets in chain (message-number) order
  std::vector<uint32_t> free_frames;     // frame offsets in free-chain order
  std::vector<SquishMessage> messages;   // as stored: attr with MSGUID, umsgid filled in

  // Writes `base_path` + ".SQD"/".SQI" (or ".sqd"/".sqi"), replacing existing files.
  // Returns false when a file cannot be written.
  [[nodiscard]] bool Write(const std::string& base_path, SuffixCase suffix = SuffixCase::kUpper) const;
};

// Builds a sound base by default: header len 256, sz_sqhdr 28, num_msg = high_msg = the
// message count, uid = one past the last UMSGID (N + 1 when UMSGIDs run from 1),
// frames back to back from offset 256 in the order added, frame_length = msg_length =
// 238 + clen + text length, end_frame = file size, one index record per message with
// the to-name hash (read bit in the top bit), UMSGID in the index and, with the MSGUID
// attribute bit, in the header.
class SquishBuilder {
 public:
  // Appends a message at the end of the message chain. `extra_room` bytes of unused room
  // (zeros) follow its content, as when a larger free frame was reused.
  SquishBuilder& Add(SquishMessage message, uint32_t extra_room = 0);
  // Appends a free frame (type 1, msg_length and clen 0) with `frame_length` bytes of
  // room at the end of the free chain; `content` (e.g. an old message header) is stored
  // at the start of the room, the rest is zeros.
  SquishBuilder& AddFree(uint32_t frame_length, std::string content = "");

  // File order of the frames: a permutation of the frame numbers 0, 1, ... counted over
  // Add and AddFree calls together. Default: the order of the calls. Chain order stays
  // the order of the calls, so a message can lie before an older one.
  SquishBuilder& SetPhysicalOrder(std::vector<size_t> order);
  // UMSGID of the first message numbered automatically; default 1.
  SquishBuilder& SetFirstUmsgid(uint32_t umsgid);
  // The header's uid field; default one past the last message's UMSGID.
  SquishBuilder& SetNextUid(uint32_t uid);
  // Whether headers carry the MSGUID bit and the UMSGID (default true); without it the
  // header's umsgid field is 0 and only the index holds the UMSGID.
  SquishBuilder& SetMsgUid(bool on);
  SquishBuilder& SetHighWater(uint32_t umsgid);
  SquishBuilder& SetSkipMsg(uint32_t n);
  SquishBuilder& SetMaxMsg(uint32_t n);
  SquishBuilder& SetKeepDays(uint16_t days);
  // The informational base name at offset 24 (up to 79 bytes); default all zeros.
  SquishBuilder& SetBaseName(std::string name);
  // Blank index records (ofs 0, umsgid and hash 0xFFFFFFFF) after the last real one.
  SquishBuilder& SetBlankIndexRecords(size_t count);

  // Throws std::length_error for an over-long field and std::invalid_argument for a
  // physical order that is not a permutation of the frames.
  [[nodiscard]] SquishBase Build() const;

 private:
  struct Frame {
    bool is_free = false;
    SquishMessage message;
    uint32_t extra_room = 0;
    uint32_t free_length = 0;
    std::string free_content;
  };
  std::vector<Frame> frames_;
  std::vector<size_t> physical_order_;
  uint32_t first_umsgid_ = 1;
  std::optional<uint32_t> next_uid_;
  bool msguid_ = true;
  uint32_t high_water_ = 0;
  uint32_t skip_msg_ = 0;
  uint32_t max_msg_ = 0;
  uint16_t keep_days_ = 0;
  std::string base_name_;
  size_t blank_index_records_ = 0;
};

}  // namespace vuno::testing
