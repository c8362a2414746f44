/*
 * Runs tables of input and expected result through the three steps: finding a MSGID in control
 * information, reading its serial for one address, and choosing the next serial.
 */
#include "common/msgid.h"

#include <gtest/gtest.h>

#include <string>

namespace vuno {
namespace {

TEST(Msgid, FoundInControlInformation) {
  using namespace std::string_literals;
  // The control texts are std::string so that the row with trailing NULs keeps them, through its s
  // suffix. The literal before CHRS is split because the C would otherwise be read as one more hex
  // digit of \x01.
  const struct {
    std::string control;
    std::optional<std::string> msgid;
  } cases[] = {
      {"\x01MSGID: 2:240/5 65f0a3b2\x01PID: VUNO", "2:240/5 65f0a3b2"},
      {"\x01" "CHRS: IBMPC 2\x01MSGID: 1:2/3 0000abcd", "1:2/3 0000abcd"},
      {"\x01MSGID: 1:2/3 0000abcd\0\0\0"s, "1:2/3 0000abcd"},
      {"\x01PID: x\x01REPLY: 1:2/3 1", std::nullopt},
      {"MSGID: 1:2/3 1", std::nullopt},  // not a kludge line
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    const std::optional<std::string_view> found = MsgidOfControl(c.control);
    // The view is copied so that both sides are optional strings; a missing line then differs from
    // an empty value.
    EXPECT_EQ(found ? std::optional<std::string>(std::string(*found)) : std::nullopt, c.msgid);
  }
}

TEST(Msgid, SerialOnlyOfTheSameAddress) {
  const struct {
    const char* msgid;
    const char* address;
    std::optional<uint32_t> serial;
  } cases[] = {
      {"2:240/5 65f0a3b2", "2:240/5", 0x65f0a3b2},
      {"2:240/5 65F0A3B2  ", "2:240/5", 0x65f0a3b2},
      {"2:240/5 ffffffff", "2:240/5", 0xffffffff},
      {"2:240/5 1", "2:240/5", 1},
      {"2:240/5.1 65f0a3b2", "2:240/5", std::nullopt},  // a point of the system is another address
      {"2:240/50 65f0a3b2", "2:240/5", std::nullopt},
      {"1:240/5 65f0a3b2", "2:240/5", std::nullopt},
      {"2:240/5 165f0a3b2", "2:240/5", std::nullopt},   // nine digits
      {"2:240/5 65f0a3bz", "2:240/5", std::nullopt},
      {"2:240/5 ", "2:240/5", std::nullopt},
      {"2:240/5", "2:240/5", std::nullopt},
      {"2:240/5@fidonet 0000000a", "2:240/5@fidonet", 10},
      {"my board 0000000a", "my board", 10},            // an address text with a blank in it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.msgid) + " / " + c.address);
    EXPECT_EQ(SerialOfAddress(c.msgid, c.address), c.serial);
  }
}

// An older serial (10 or 999) leaves the time 1000 as it is, while an equal or later one is raised
// by one. UINT32_MAX + 1 would wrap to 0, so that row expects the time.
TEST(Msgid, NextSerialNeverRepeatsTheNewest) {
  EXPECT_EQ(NextSerial(1000, std::nullopt), 1000u);
  EXPECT_EQ(NextSerial(1000, 10), 1000u);
  EXPECT_EQ(NextSerial(1000, 999), 1000u);
  EXPECT_EQ(NextSerial(1000, 1000), 1001u);
  EXPECT_EQ(NextSerial(1000, 5000), 5001u);
  EXPECT_EQ(NextSerial(1000, UINT32_MAX), 1000u);
}

}  // namespace
}  // namespace vuno
