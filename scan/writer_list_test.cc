#include "scan/writer_list.h"

#include <gtest/gtest.h>

#include <string>

namespace vuno::scan {
namespace {

TEST(WriterList, KeepsFirstMetOrderAndSumsCounts) {
  WriterList writers;
  for (const char* name : {"Bob", "Anna", "Bob", "bob", "Bob ", "Anna", "Bob"}) writers.Tally(name);
  ASSERT_EQ(writers.writerCount(), 4u);
  const auto& e = writers.entries();
  EXPECT_EQ(e[0].Name(), "Bob");
  EXPECT_EQ(e[0].msgCount, 3u);
  EXPECT_EQ(e[1].Name(), "Anna");
  EXPECT_EQ(e[1].msgCount, 2u);
  EXPECT_EQ(e[2].Name(), "bob");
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
