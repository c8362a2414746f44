// User-file records: size, the record-length byte and where the name lies.
#include "testing/user_file_builder.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vuno::testing {
namespace {

TEST(UserFileBuilder, RecordsCarryNameAndLengthByte) {
  struct Case {
    UserRecordSize size;
    size_t bytes;
    unsigned char struct_len;
  } cases[] = {{UserRecordSize::k240, 240, 12}, {UserRecordSize::k460, 460, 23}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    // The second name fills all 36 bytes, so it has no NUL of its own.
    const Bytes b = UserFileBuilder(c.size).Add("Joe User").Add(std::string(36, 'N'), 1).Build();
    ASSERT_EQ(b.size(), 2 * c.bytes);
    // Nine bytes take in the first NUL of the padding after the eight of the name.
    EXPECT_EQ(ToString(Bytes(b.begin(), b.begin() + 9)), std::string("Joe User\0", 9));
    EXPECT_EQ(b[161], c.struct_len);
    EXPECT_EQ(b[c.bytes + 161], c.struct_len);
    EXPECT_EQ(b[c.bytes + 35], 'N');
    // The byte after the full name field is still zero, so the name did not spill over.
    EXPECT_EQ(b[c.bytes + 36], 0);
    // The flag word is stored low byte first, so 1 shows up at 164 itself.
    EXPECT_EQ(b[c.bytes + 164], 1);
  }
}

TEST(UserFileBuilder, PartialPieceFollowsTheWholeRecords) {
  // SetByte still finds record 0 after a partial piece was appended, and replaces the 12 that Add
  // stored there. The size is 240 + 10 = 250.
  const Bytes b = UserFileBuilder().Add("A").AppendPartial(10, "Cut Name").SetByte(0, 161, 0).Build();
  ASSERT_EQ(b.size(), 250u);
  EXPECT_EQ(b[161], 0);
  EXPECT_EQ(ToString(Bytes(b.begin() + 240, b.end())), std::string("Cut Name\0\0", 10));
  EXPECT_THROW(UserFileBuilder().Add(std::string(37, 'x')), std::length_error);
}

}  // namespace
}  // namespace vuno::testing
