#include "scan/writer_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "scan/squish/squish_walk.h"

namespace vuno::scan {
namespace {

// Runs of one writer, and looks at the list between tallies, count like any other.
TEST(WriterList, KeepsFirstMetOrderAndSumsCounts) {
  WriterList writers;
  uint64_t bytes = 0;
  for (const char* name : {"Bob", "Bob", "Anna", "Bob", "bob"}) writers.Tally(name, ++bytes);
  EXPECT_EQ(writers.writerCount(), 3u);
  EXPECT_EQ(writers.entries()[0].msgCount, 3u);
  for (const char* name : {"bob", "Bob ", "Anna", "Anna", "Bob"}) writers.Tally(name, ++bytes);
  ASSERT_EQ(writers.writerCount(), 4u);
  const auto& e = writers.entries();
  EXPECT_EQ(e[0].Name(), "Bob");
  EXPECT_EQ(e[0].msgCount, 4u);
  EXPECT_EQ(e[0].text_bytes, 1u + 2u + 4u + 10u);
  EXPECT_EQ(e[1].Name(), "Anna");
  EXPECT_EQ(e[1].msgCount, 3u);
  EXPECT_EQ(e[1].text_bytes, 3u + 8u + 9u);
  EXPECT_EQ(e[2].Name(), "bob");
  EXPECT_EQ(e[2].msgCount, 2u);
  EXPECT_EQ(e[3].Name(), "Bob ");
}

TEST(WriterList, ManyWritersBeyondSixteenBits) {
  WriterList writers;
  constexpr int kWriters = 70000;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kWriters; ++i) writers.Tally("Writer " + std::to_string(i));
  }
  ASSERT_EQ(writers.writerCount(), uint64_t{kWriters});
  for (int i : {0, 1, 65535, 65536, kWriters - 1}) {
    EXPECT_EQ(writers.entries()[i].Name(), "Writer " + std::to_string(i));
    EXPECT_EQ(writers.entries()[i].msgCount, 2u);
  }
}

TEST(WriterList, ThirtySixByteNames) {
  WriterList writers;
  const std::string full(36, 'x');
  writers.Tally(full);
  writers.Tally(full.substr(0, 35));
  writers.Tally(full);
  ASSERT_EQ(writers.writerCount(), 2u);
  EXPECT_EQ(writers.entries()[0].Name(), full);
  EXPECT_EQ(writers.entries()[0].msgCount, 2u);
}

// A from-name field (bytes after its NUL left as they were) and the same name as text
// are one writer, at every length; a field that does not begin with a printable byte
// counts for kNoName.
TEST(WriterList, FieldsAndTextsOfEveryLengthMeetAsOneWriter) {
  WriterList writers;
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij";
  for (size_t length = 0; length <= kNameBytes; ++length) {
    unsigned char field[kNameBytes + 1];
    std::memset(field, 'x', sizeof field);
    std::memcpy(field, letters.data(), length);
    if (length < kNameBytes) field[length] = 0;
    writers.TallyField(field, length);
    writers.Tally(length == 0 ? kNoName : std::string_view(letters).substr(0, length), 1);
  }
  const unsigned char control[kNameBytes + 1] = {0x07, 'A'};
  writers.TallyField(control);
  ASSERT_EQ(writers.writerCount(), kNameBytes + 1);
  const auto& e = writers.entries();
  EXPECT_EQ(e[0].Name(), kNoName);
  EXPECT_EQ(e[0].msgCount, 3u);
  for (size_t length = 1; length <= kNameBytes; ++length) {
    EXPECT_EQ(e[length].Name(), letters.substr(0, length));
    EXPECT_EQ(e[length].msgCount, 2u);
    EXPECT_EQ(e[length].text_bytes, length + 1);
  }
}

// Fields and cut names meet the one first-byte rule the list was given.
TEST(WriterList, FieldsAndNamesFollowTheFirstByteRule) {
  WriterList writers;
  writers.UseFirstByteRule(FirstByteRule(Charset::kCp866));
  unsigned char field[kNameBytes] = {0x88, 0xA2, 0xA0, 0xAD};  // Cyrillic "Ivan"
  writers.TallyField(field);
  writers.TallyFromName("\x88\xA2\xA0\xAD");
  field[0] = 0xB0;  // a shade, no letter
  writers.TallyField(field);
  writers.TallyFromName("\x7F" "A");
  ASSERT_EQ(writers.writerCount(), 2u);
  EXPECT_EQ(writers.entries()[0].Name(), "\x88\xA2\xA0\xAD");
  EXPECT_EQ(writers.entries()[0].msgCount, 2u);
  EXPECT_EQ(writers.entries()[1].Name(), kNoName);
  EXPECT_EQ(writers.entries()[1].msgCount, 2u);
}

}  // namespace
}  // namespace vuno::scan
