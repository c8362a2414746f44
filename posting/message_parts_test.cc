/*
 * Pins the three message builders byte for byte against the English and German catalogues. The
 * text tests feed a ranking from memory through a real TextReader, and one helper checks size and
 * padding before the visible text is compared. The control string and the header are compared
 * whole, so a changed catalogue text, separator or offset fails here.
 */
#include "posting/message_parts.h"

#include <gtest/gtest.h>

namespace vuno::posting {
namespace {

const messages::Catalogue& kEn = messages::kCatalogueEn;
const messages::Catalogue& kDe = messages::kCatalogueDe;

// Returns what stands before the first NUL, after checking that the buffer has its full size and
// holds nothing but zeros from there on.
std::string TextOf(const std::vector<unsigned char>& buffer) {
  EXPECT_EQ(buffer.size(), kTextBytes);
  std::string text(buffer.begin(), buffer.end());
  const size_t nul = text.find('\0');
  EXPECT_NE(nul, std::string::npos);
  EXPECT_EQ(text.find_first_not_of('\0', nul), std::string::npos);  // zeros to the end
  return text.substr(0, nul);
}

std::string Build(const messages::Catalogue& texts, std::string_view user_list, std::string_view address) {
  MemoryByteSource source(std::vector<unsigned char>(user_list.begin(), user_list.end()));
  TextReader reader(source);
  return TextOf(BuildMessageText(texts, &reader, address));
}

TEST(MessageText, RankingLinesBetweenHelloAndTheOriginWithItsAddress) {
  // Each ranking line shows as its line feed followed by the added CR. The three CRs before the
  // dashes open the closing text and are not part of the list.
  EXPECT_EQ(Build(kEn, "A\nB\n", "2:240/1234"),
            "Hello,\r\r\rA\n\rB\n\r\r\r\r--- VUNO Statistics\r"
            " * Origin: 99.9% of the statistics are not true :-) (2:240/1234)\r");
  EXPECT_EQ(Build(kDe, "A\n", "1:2/3"),
            "Hello,\r\r\rA\n\r\r\r\r--- VUNO Statistik\r * Origin: 99,9% aller Statistiken luegen :-) (1:2/3)\r");
}

TEST(MessageText, EmptyListLastLineWithoutLineFeedAndControlBytes) {
  // With no lines between them, the three CRs that end the greeting meet the three that open the
  // closing, which makes six.
  EXPECT_EQ(Build(kEn, "", "0:0/0.0"),
            "Hello,\r\r\r\r\r\r--- VUNO Statistics\r * Origin: 99.9% of the statistics are not true :-) (0:0/0.0)\r");
  // Searching for a single letter is enough because neither the greeting nor the closing contains
  // a capital B.
  EXPECT_EQ(Build(kEn, "  0002 => A\n  0001 => B", "0:0/0.0").find("B"), std::string::npos);
  // A line smuggled into USER.LST cannot start a kludge line of its own.
  const std::string text = Build(kEn, "  0001 => X\x01PID: evil\r\n", "0:0/0.0");
  // The CR before the line feed leaves no '?', so it must be gone before control bytes are
  // replaced.
  EXPECT_NE(text.find("  0001 => X?PID: evil\n\r"), std::string::npos);
  EXPECT_EQ(text.find('\x01'), std::string::npos);
}

TEST(MessageText, MissingRanking) {
  EXPECT_EQ(TextOf(BuildMessageText(kEn, nullptr, "2:240/1")),
            "\rHello,\rUSER.LST not found  :-((\r\r\r--- VUNO Statistics\r"
            " * Origin: 99.9% of the statistics are not true :-) (2:240/1)\r");
  EXPECT_EQ(TextOf(BuildMessageText(kDe, nullptr, "2:240/1")),
            "\rHello,\rUSER.LST not found  :-((\r\r\r--- VUNO Statistik\r"
            " * Origin: 99,9% aller Statistiken luegen :-) (2:240/1)\r");
}

TEST(MessageText, LongRankingsStopBeforeTheClosingTextWouldNotFit) {
  std::string list;
  // The 400 lines are 26 to 28 bytes long and come to 11090 bytes, so the list is sure to overrun
  // the 4095 available.
  for (int i = 0; i < 400; ++i) list += "  " + std::to_string(1000 + i) + " => Writer number " + std::to_string(i) + "\n";
  const std::string text = Build(kEn, list, "2:240/1234");
  EXPECT_LE(text.size(), kTextBytes - 1);
  const std::string closing = "\r\r\r--- VUNO Statistics\r * Origin: 99.9% of the statistics are not true :-) (2:240/1234)\r";
  ASSERT_GE(text.size(), closing.size());
  EXPECT_EQ(text.substr(text.size() - closing.size()), closing);
  // Only whole lines: the text before the closing ends with a line's LF and CR.
  EXPECT_EQ(text.substr(text.size() - closing.size() - 2, 2), "\n\r");
  // And no further whole line would have fitted.
  const size_t lines = std::count(text.begin(), text.end(), '\n');
  // Only ranking lines contain a line feed, and they are numbered from 0, so their count is also
  // the number of the first line left out: after 100 lines that is "  1100 => Writer number 100".
  const std::string next = "  " + std::to_string(1000 + lines) + " => Writer number " + std::to_string(lines) + "\n\r";
  // Strictly greater, because a sum of exactly 4095 would still have fitted.
  EXPECT_GT(text.size() + next.size(), kTextBytes - 1);
}

TEST(ControlInformation, KludgesWithSerial) {
  const std::string control = BuildControlInformation(kEn, "0:0/0.0", 0x65A1B2C3);
  EXPECT_EQ(control, "\x01MSGID: 0:0/0.0 65a1b2c3\x01PID: VUNO Ver 0.13B\x01" "CHRS: IBMPC 2"
                     "\x01REALNAME: vuno project at 2:9999/9999 ");
  // The control lines do not depend on the language, so both catalogues must give the same bytes.
  EXPECT_EQ(BuildControlInformation(kDe, "0:0/0.0", 0x65A1B2C3), control);
  // An address of 300 characters must come through uncut, and the small serial must keep its
  // leading zeros.
  const std::string long_address(300, '9');
  EXPECT_NE(BuildControlInformation(kEn, long_address, 1).find(long_address + " 00000001\x01PID"), std::string::npos);
}

TEST(MessageHeader, FieldsAtTheirOffsets) {
  const auto header = BuildMessageHeader(kEn, {2, 240, 1234, 5}, {0x5A, 0x1E, 0xA4, 0x70});
  std::array<unsigned char, kHeaderBytes> expected{};
  expected[1] = 0x01;  // attributes 0x100
  const std::string from = "VUNO Version 0.13B";
  std::copy(from.begin(), from.end(), expected.begin() + 4);
  std::copy_n("All", 3, expected.begin() + 40);
  std::copy_n("The Best Of...", 14, expected.begin() + 76);
  // Each number is stored low byte first: 1234 is 0x04D2 and becomes D2 04.
  const unsigned char orig[] = {2, 0, 240, 0, 0xD2, 0x04, 5, 0};
  std::copy(std::begin(orig), std::end(orig), expected.begin() + 148);
  const unsigned char date[] = {0x5A, 0x1E, 0xA4, 0x70, 0x5A, 0x1E, 0xA4, 0x70};
  // The same four date bytes appear twice, for written and arrived. Bytes 156 to 163, between the
  // origin and the dates, must stay zero.
  std::copy(std::begin(date), std::end(date), expected.begin() + 164);
  EXPECT_EQ(header, expected);
}

}  // namespace
}  // namespace vuno::posting
