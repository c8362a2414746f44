// JamBuilder: builds a JAM message base (.JHR, .JDT, .JDX and .JLR bytes) in memory, the
// way tossers keep one, for tests of the readers and writers: deleted messages, headers
// grown and written anew at the end, a raised base message number, gaps in the index.
// Tests damage the result afterwards with the edits of testing/bytes.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testing/bytes.h"
#include "testing/squish_builder.h"

namespace vuno::testing {

// Local wall-clock fields counted as seconds since 1970 (no time zone applied), as JAM
// stores its dates. JamDate(1970, 1, 1, 0, 0, 0) is 0.
uint32_t JamDate(int year, int month, int day, int hour, int minute, int second);

// The format's CRC (reflected 0xEDB88320 from all ones, no final inversion) of `text`,
// A-Z lower-cased first when `lower` is set.
uint32_t JamCrc(std::string_view text, bool lower);

struct JamSubfield {
  uint16_t lo_id = 0;
  uint16_t hi_id = 0;
  std::string data{};
  bool operator==(const JamSubfield&) const = default;
};

// Subfield ids of echomail.
namespace jam_id {
inline constexpr uint16_t kOAddress = 0;
inline constexpr uint16_t kDAddress = 1;
inline constexpr uint16_t kSenderName = 2;
inline constexpr uint16_t kReceiverName = 3;
inline constexpr uint16_t kMsgId = 4;
inline constexpr uint16_t kReplyId = 5;
inline constexpr uint16_t kSubject = 6;
inline constexpr uint16_t kPid = 7;
inline constexpr uint16_t kKludge = 2000;
inline constexpr uint16_t kSeenBy = 2001;
inline constexpr uint16_t kPath = 2002;
}  // namespace jam_id

inline constexpr uint32_t kJamLocal = 0x00000001;
inline constexpr uint32_t kJamTypeEcho = 0x01000000;
inline constexpr uint32_t kJamDeleted = 0x80000000;

// One message's fixed-part fields, subfields (in their stored order) and text.
struct JamMessage {
  uint32_t times_read = 0;
  uint32_t msgid_crc = 0xFFFFFFFF;
  uint32_t reply_crc = 0xFFFFFFFF;
  uint32_t reply_to = 0;
  uint32_t reply_1st = 0;
  uint32_t reply_next = 0;
  uint32_t date_written = 0;
  uint32_t date_received = 0;
  uint32_t date_processed = 0;
  uint32_t message_number = 0;  // builder: 0 = the number its index record gives
  uint32_t attribute = 0;
  uint32_t attribute2 = 0;
  uint32_t text_offset = 0;  // builder: filled in
  uint32_t password_crc = 0xFFFFFFFF;
  uint32_t cost = 0;
  std::vector<JamSubfield> subfields{};
  std::string text{};
  bool operator==(const JamMessage&) const = default;

  // The data of the first subfield with `lo_id`, or empty when there is none.
  std::optional<std::string> Subfield(uint16_t lo_id) const;
};

// An echo message: SENDERNAME, RECEIVERNAME "All", SUBJECT, then a MSGID, written and
// processed at `processed`, echo type, text "Hello\r".
JamMessage JamEchoMessage(const std::string& from, uint32_t processed);

// A built base and where its headers lie.
struct JamBase {
  Bytes jhr;
  Bytes jdt;
  Bytes jdx;
  Bytes jlr;
  std::vector<uint32_t> header_offsets;  // of every header in file order, deleted ones too

  // Writes `base_path` + ".JHR", ".JDT", ".JDX", ".JLR" (or lower case), replacing
  // existing files. False when a file cannot be written.
  [[nodiscard]] bool Write(const std::string& base_path, SuffixCase suffix = SuffixCase::kUpper) const;
};

// Builds a sound base by default: signature, date created 0, update counter 0, active
// messages = the live messages, no password (CRC of nothing), base message number 1,
// reserved bytes zero; headers back to back from 1024 in the order added, texts back to
// back in the .JDT, one index record per message added (receiver-name CRC, header
// offset), message numbers from the base message number on; an empty .JLR.
class JamBuilder {
 public:
  // Appends a live message.
  JamBuilder& Add(JamMessage message);
  // Appends a deleted message: its header has the deleted bit, its index record the two
  // blank values (or, with `keep_index`, still its header offset), its text length 0.
  JamBuilder& AddDeleted(JamMessage message, bool keep_index = false);
  // Writes the header of message `index` (counted over Add and AddDeleted) anew at the
  // end of the header file with `extra` appended to its subfields, points its index
  // record there and marks the old copy deleted, as a header that grows is rewritten.
  JamBuilder& Regrow(size_t index, JamSubfield extra);
  // A number with no message: a blank index record.
  JamBuilder& AddGap();

  JamBuilder& SetBaseMessageNumber(uint32_t number);
  JamBuilder& SetUpdateCounter(uint32_t counter);
  JamBuilder& SetDateCreated(uint32_t date);
  // The first reserved word, where some writers keep a high-water mark.
  JamBuilder& SetHighWater(uint32_t value);
  // The stored active-messages field; default the live messages.
  JamBuilder& SetActiveField(uint32_t value);

  [[nodiscard]] JamBase Build() const;

 private:
  struct Entry {
    JamMessage message;
    bool deleted = false;
    bool keep_index = false;
    bool gap = false;
    std::vector<JamSubfield> regrown;  // subfields added by Regrow, in turn
  };
  std::vector<Entry> entries_;
  std::vector<size_t> regrow_order_;  // entries rewritten at the end, in turn
  uint32_t base_number_ = 1;
  uint32_t counter_ = 0;
  uint32_t created_ = 0;
  uint32_t high_water_ = 0;
  std::optional<uint32_t> active_;
};

}  // namespace vuno::testing
