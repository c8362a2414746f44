// Tests of the USER.BBS name reader: record counting at both record sizes, cut files,
// name fields and reads that span the reader's blocks.
#include "reports/local_roster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/bytes.h"
#include "testing/failing_source.h"
#include "testing/user_file_builder.h"

namespace vuno::reports {
namespace {

using ::vuno::testing::Bytes;
using ::vuno::testing::UserFileBuilder;
using ::vuno::testing::UserRecordSize;

// Returns a copy of the names, because the roster they belong to ends with this statement.
std::vector<std::string> NamesOf(Bytes bytes) {
  MemoryByteSource source(std::move(bytes));
  return ReadLocalRoster(source).names();
}

// The partial records stand on both sides of the 36-byte limit: 35 bytes add no name, 36 do. The
// rule is the same after 460-byte records, where 100 bytes are still far from a whole record.
TEST(LocalRoster, CountsRecordsWhoseNameFieldIsWhole) {
  struct Case {
    const char* label;
    Bytes bytes;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"empty file", Bytes{}, {}},
      {"three records", UserFileBuilder().Add("Anna").Add("Bob").Add("Carl").Build(), {"Anna", "Bob", "Carl"}},
      {"two records and 20 bytes", UserFileBuilder().Add("Anna").Add("Bob").AppendPartial(20, "Carl").Build(),
       {"Anna", "Bob"}},
      {"two records and 100 bytes", UserFileBuilder().Add("Anna").Add("Bob").AppendPartial(100, "Carl").Build(),
       {"Anna", "Bob", "Carl"}},
      {"two records and exactly a name field",
       UserFileBuilder().Add("Anna").Add("Bob").AppendPartial(36, "Carl").Build(), {"Anna", "Bob", "Carl"}},
      {"two records and one byte short of a name field",
       UserFileBuilder().Add("Anna").Add("Bob").AppendPartial(35, "Carl").Build(), {"Anna", "Bob"}},
      {"460-byte records", UserFileBuilder(UserRecordSize::k460).Add("Anna").Add("Bob").Add("Carl").Build(),
       {"Anna", "Bob", "Carl"}},
      {"460-byte records and 100 bytes",
       UserFileBuilder(UserRecordSize::k460).Add("Anna").Add("Bob").AppendPartial(100, "Carl").Build(),
       {"Anna", "Bob", "Carl"}},
      {"460-byte records and 20 bytes",
       UserFileBuilder(UserRecordSize::k460).Add("Anna").Add("Bob").AppendPartial(20, "Carl").Build(),
       {"Anna", "Bob"}},
      {"a file shorter than the record-length byte", UserFileBuilder().AppendPartial(100, "Anna").Build(), {"Anna"}},
      {"36-byte names have no terminator",
       UserFileBuilder().Add(std::string(36, 'x')).Add("Bob").Build(), {std::string(36, 'x'), "Bob"}},
      {"bytes after the terminator are not part of the name",
       UserFileBuilder().Add(std::string("Anna\0junk", 9)).Build(), {"Anna"}},
      {"empty and deleted records count like any other",
       UserFileBuilder().Add("").Add("Gone", ::vuno::testing::kUserFlagDeleted).Build(), {"", "Gone"}},
      {"names keep bytes of every value",
       UserFileBuilder().Add("J\x94rg \x01[x]").Build(), {"J\x94rg \x01[x]"}},
  };
  // The label goes into the failure message, so that a failing row can be told from the others.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(NamesOf(c.bytes), c.names);
  }
}

TEST(LocalRoster, FirstRecordAloneDecidesTheRecordSize) {
  // A second record claiming the longer size must not change the step.
  UserFileBuilder builder;
  // Puts the long-record mark into the second record only. If the reader obeyed it there, it would
  // step from 240 to 700 and miss Carl, whose record starts at 480.
  builder.Add("Anna").Add("Bob").Add("Carl").SetByte(1, 161, 23);
  EXPECT_EQ(NamesOf(builder.Build()), (std::vector<std::string>{"Anna", "Bob", "Carl"}));

  // Any other value than 23 in the first record keeps 240-byte records.
  UserFileBuilder zero;
  zero.Add("Anna").Add("Bob").SetByte(0, 161, 0);
  EXPECT_EQ(NamesOf(zero.Build()), (std::vector<std::string>{"Anna", "Bob"}));
}

// Tries each length from an empty file to the whole one, so the limits of the name field, the
// length byte and the record are all crossed one byte at a time.
TEST(LocalRoster, CutAtEveryLengthKeepsOnlyWholeNameFields) {
  for (const UserRecordSize size : {UserRecordSize::k240, UserRecordSize::k460}) {
    const Bytes whole = UserFileBuilder(size).Add("Anna").Add("Bob").Add("Carl").Build();
    const size_t record = static_cast<size_t>(size);
    for (size_t length = 0; length <= whole.size(); ++length) {
      SCOPED_TRACE(std::to_string(record) + "-byte records cut to " + std::to_string(length));
      Bytes cut = whole;
      ::vuno::testing::Cut(cut, length);
      // A cut inside the first record's length byte leaves a 240-byte reading.
      const size_t step = length > 161 ? record : 240;
      // Whole records plus one for a rest of at least 36 bytes. A file of 460-byte records cut to
      // 500 gives 1 + 1, as 40 bytes remain; cut to 490 it gives 1, as only 30 do.
      const size_t expected = length / step + (length % step >= 36 ? 1 : 0);
      EXPECT_EQ(NamesOf(cut).size(), expected);
    }
  }
}

// Neither record size divides the reader's block of 131072 bytes. With 240-byte records the first
// block holds 546 whole ones and 32 bytes of the next, so even a name field is split and must be
// joined from two reads; with 460-byte records 284 fit and 432 bytes are carried over.
TEST(LocalRoster, ManyUsersAcrossReadBlocksKeepFileOrder) {
  for (const UserRecordSize size : {UserRecordSize::k240, UserRecordSize::k460}) {
    SCOPED_TRACE(static_cast<int>(size));
    UserFileBuilder builder(size);
    std::vector<std::string> expected;
    for (int i = 0; i < 3000; ++i) {
      expected.push_back("User " + std::to_string(i));
      builder.Add(expected.back());
    }
    // 50 bytes hold a full name field, so this last piece counts after many blocks as it does in a
    // small file.
    builder.AppendPartial(50, "Last");
    expected.push_back("Last");
    EXPECT_EQ(NamesOf(builder.Build()), expected);
  }
}

// First reads the file without a failure to learn how many reads it takes, then repeats it with
// each of those reads failing in turn.
TEST(LocalRoster, FailingReadEndsTheFileThere) {
  UserFileBuilder builder;
  std::vector<std::string> all;
  // 2000 records of 240 bytes are 480000 bytes, which take four reads: three full blocks and a
  // short one.
  for (int i = 0; i < 2000; ++i) {
    all.push_back("User " + std::to_string(i));
    builder.Add(all.back());
  }
  const Bytes bytes = builder.Build();
  ::vuno::testing::FailingSource counting(bytes, 0);
  ASSERT_EQ(ReadLocalRoster(counting).names(), all);
  // With a single read there would be no failure after names had already been taken.
  ASSERT_GT(counting.reads(), 1);
  for (int n = 1; n <= counting.reads(); ++n) {
    SCOPED_TRACE(n);
    ::vuno::testing::FailingSource failing(bytes, n);
    const std::vector<std::string> names = ReadLocalRoster(failing).names();
    // What was read before the failure, in file order, and nothing made up.
    ASSERT_LT(names.size(), all.size());
    // std::equal does not check the end of the second list; the size check before it keeps the
    // comparison inside `all`.
    EXPECT_TRUE(std::equal(names.begin(), names.end(), all.begin()));
  }
}

}  // namespace
}  // namespace vuno::reports
