/*
 * Checks BuildJamRecord by decoding its output with the test reader instead of comparing raw
 * bytes. A test fills a Parts with a Squish-form header, control lines and text; Decoded builds
 * the record, puts its header behind an otherwise message-free header file and returns the one
 * message the reader finds there. The table test compares subfields in their stored order, the
 * text, the number and the MSGID CRC; the other test covers the packed date and the attributes.
 */
#include "posting/msgbase/jam/jam_message.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "testing/jam_builder.h"
#include "testing/jam_reader.h"
#include "testing/squish_layout.h"

namespace vuno::msgbase {
namespace {

namespace id = testing::jam_id;
namespace sq = testing::squish;

// Owns the bytes, since the NewMessage made from it only views them. The header starts zeroed, so
// a field a test does not fill reads as empty or 0.
struct Parts {
  std::array<unsigned char, sq::kMsgHeaderSize> header{};
  std::string control;
  std::string text;
};

// The record's header as the test reader decodes it, in a base of its own.
testing::JamMessage Decoded(const Parts& p, uint32_t number = 7) {
  const NewMessage message{std::span<const unsigned char, sq::kMsgHeaderSize>(p.header),
                           {reinterpret_cast<const unsigned char*>(p.control.data()), p.control.size()},
                           {reinterpret_cast<const unsigned char*>(p.text.data()), p.text.size()}};
  // Text offset 0 fits the text file made below, which holds this record's text and nothing before
  // it.
  const JamRecord record = BuildJamRecord(message, number, 0);
  testing::Bytes jhr = testing::JamBuilder().Build().jhr;
  jhr.insert(jhr.end(), record.header.begin(), record.header.end());
  const testing::Bytes jdt(record.text.begin(), record.text.end());
  const testing::JamRead read = testing::ReadJam(jhr, jdt, {});
  EXPECT_TRUE(read.headers_end_cleanly);
  EXPECT_EQ(read.headers.size(), 1u);
  // An empty message makes the caller's comparisons fail instead of indexing an empty vector.
  return read.headers.empty() ? testing::JamMessage{} : read.headers[0].message;
}

TEST(JamMessage, FieldsControlLinesAndText) {
  struct Case {
    const char* name;
    std::string from, to, subject;
    std::array<uint16_t, 4> orig;
    std::string control;
    std::string text;
    std::vector<testing::JamSubfield> subfields;  // after the names and the subject
    std::string stored_text;
  } cases[] = {
      {"poster's message", "VUNO", "All", "The Best Of...", {2, 240, 1234, 5},
       "\x01MSGID: 2:240/1234.5 0000002a\x01PID: VUNO\x01" "CHRS: IBMPC 2\x01REALNAME: x",
       std::string("Hello\r", 6) + std::string(20, '\0'),
       {{id::kOAddress, 0, "2:240/1234.5"}, {id::kMsgId, 0, "2:240/1234.5 0000002a"}, {id::kPid, 0, "VUNO"},
        {id::kKludge, 0, "CHRS: IBMPC 2"}, {id::kKludge, 0, "REALNAME: x"}},
       "Hello\r"},
      {"point 0 left out, blanks at line ends cut, empty lines dropped", "A", "B", "", {1, 2, 3, 0},
       "\x01\x01TZUTC: 0100  \x01MSGID: 1:2/3 1 ", "no NUL",
       {{id::kOAddress, 0, "1:2/3"}, {id::kKludge, 0, "TZUTC: 0100"}, {id::kMsgId, 0, "1:2/3 1"}}, "no NUL"},
      {"no control, no text", "", "", "", {0, 0, 0, 0}, "", std::string(4, '\0'), {{id::kOAddress, 0, "0:0/0"}}, ""},
      {"36-byte names and 72-byte subject", std::string(36, 'f'), std::string(36, 't'), std::string(72, 's'),
       {0, 0, 0, 0}, "", "", {{id::kOAddress, 0, "0:0/0"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parts p;
    // No NUL is added: a 36-byte name or a 72-byte subject fills its field, so the builder has to
    // stop at the field's width.
    std::copy(c.from.begin(), c.from.end(), p.header.begin() + sq::kMsgFrom);
    std::copy(c.to.begin(), c.to.end(), p.header.begin() + sq::kMsgTo);
    std::copy(c.subject.begin(), c.subject.end(), p.header.begin() + sq::kMsgSubject);
    for (size_t i = 0; i < 4; ++i) {
      // Address words are stored low byte first: node 1234 is 0x04D2 and goes in as D2 04.
      p.header[sq::kMsgOrig + 2 * i] = static_cast<unsigned char>(c.orig[i]);
      p.header[sq::kMsgOrig + 2 * i + 1] = static_cast<unsigned char>(c.orig[i] >> 8);
    }
    p.control = c.control;
    p.text = c.text;
    const testing::JamMessage m = Decoded(p);
    // These three subfields are expected even when empty, as the case without names shows.
    std::vector<testing::JamSubfield> expected = {
        {id::kSenderName, 0, c.from}, {id::kReceiverName, 0, c.to}, {id::kSubject, 0, c.subject}};
    expected.insert(expected.end(), c.subfields.begin(), c.subfields.end());
    EXPECT_EQ(m.subfields, expected);
    EXPECT_EQ(m.text, c.stored_text);
    EXPECT_EQ(m.message_number, 7u);
    const auto msgid = m.Subfield(id::kMsgId);
    // A message without a MSGID must carry the CRC of the empty string.
    EXPECT_EQ(m.msgid_crc, testing::JamCrc(msgid.value_or(""), true));
  }
}

TEST(JamMessage, DatesAreTheWrittenDateAsLocalSeconds) {
  Parts p;
  // 1 September 1995, 12:00:06 (stored as three 2-second steps).
  const unsigned char written[4] = {0x21, 0x1F, 0x03, 0x60};
  // The date word comes first: 0x1F21 is 15 years after 1980, month 9, day 1; 0x6003 is hour 12,
  // minute 0, and 3 steps of 2 seconds.
  std::copy(written, written + 4, p.header.begin() + sq::kMsgDateWritten);
  const testing::JamMessage m = Decoded(p);
  EXPECT_EQ(m.date_written, testing::JamDate(1995, 9, 1, 12, 0, 6));
  EXPECT_EQ(m.date_processed, m.date_written);
  EXPECT_EQ(m.date_received, 0u);
  // The source attributes are all zero here, so both bits come from the builder.
  EXPECT_EQ(m.attribute, testing::kJamLocal | testing::kJamTypeEcho);
}

}  // namespace
}  // namespace vuno::msgbase
