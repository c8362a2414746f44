// The to-name hash against known hashes and the test-support hash.
#include "posting/msgbase/squish/squish_fields.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "testing/squish_layout.h"

namespace vuno::msgbase::squish {
namespace {

// `to` may be at most 36 bytes, as the subject is copied in right behind that field. A shorter
// name ends at the zeros that fill the array; one of exactly 36 bytes has no terminator of its
// own.
std::array<unsigned char, kMsgHeaderSize> HeaderWithTo(const std::string& to,
                                                        const std::string& subject = "") {
  std::array<unsigned char, kMsgHeaderSize> header{};
  std::copy(to.begin(), to.end(), header.begin() + kMsgTo);
  std::copy(subject.begin(), subject.end(), header.begin() + kMsgTo + 36);
  return header;
}

TEST(ToNameHash, AllIs682CEmptyIsZeroAndAFullNameIs67BBFBE9) {
  const struct {
    std::string to;
    uint32_t hash;
  } cases[] = {
      {"All", 0x0000682C},
      {"ALL", 0x0000682C},
      {"", 0},
      {"Scott Dudley", 0x67BBFBE9},
  };
  // For "All", folded to "all", the hash goes 0x61, then 0x610 + 0x6C = 0x67C, then 0x67C0 + 0x6C
  // = 0x682C.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    EXPECT_EQ(ToNameHash(HeaderWithTo(c.to).data()), c.hash);
  }
}

TEST(ToNameHash, AgreesWithTestSupportOnHighBytesAndFullWidthNames) {
  // 0x9A and 0x8E lie outside 'A'..'Z', so folding passes them by. The literal is split after \x8E
  // because the b behind it would be read as another hex digit.
  const struct {
    const char* name;
    std::string to;
    std::string subject;
  } cases[] = {
      {"code page 437 letters stay unfolded", "M\x9Aller \x8E" "berall", ""},
      {"a 36-byte name runs on into the subject", std::string(36, 'Z'), "Re: tea"},
      {"long name, every bit folded", "Abcdefghijklmnopqrstuvwxyz0123456789", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto header = HeaderWithTo(c.to, c.subject);
    EXPECT_EQ(ToNameHash(header.data()), testing::squish::SquishHashOfToField(header.data()));
  }
}

}  // namespace
}  // namespace vuno::msgbase::squish
