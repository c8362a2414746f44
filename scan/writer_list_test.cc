#include "scan/writer_list.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace vuno::scan
