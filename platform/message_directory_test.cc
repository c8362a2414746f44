/*
 * Builds real directories in a temporary folder and checks which names OpenMessageDirectory lists,
 * which entries open and what times they report. The listing comes in whatever order the file
 * system gives, so the first test looks up each entry's index by name and uses that index for both
 * Open and ModifiedTime. The birth time test keeps a single file in its directory, so index 0 is
 * that file.
 */
#include "platform/message_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include "testing/temp_dir.h"

namespace vuno::platform {
namespace {

// A name that is not listed yields names().size(), which is no valid index, so ask only for names
// the listing is known to hold.
size_t IndexOf(const MessageDirectory& dir, const std::string& name) {
  const auto& names = dir.names();
  return static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

TEST(MessageDirectory, ListsEveryNameAndOpensOnlyPlainFiles) {
  testing::TempDir tmp;
  tmp.WriteFile("2.msg", std::string(200, 'a'));
  tmp.WriteFile(".hidden", "x");
  tmp.MakeDir("6.msg");
  ASSERT_EQ(::mkfifo(tmp.Path("5.msg").c_str(), 0600), 0);
  // The target is relative to the directory itself, so 3.msg leads to 2.msg and must show the same
  // 200 bytes.
  ASSERT_EQ(::symlink("2.msg", tmp.Path("3.msg").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", tmp.Path("4.msg").c_str()), 0);
  std::unique_ptr<MessageDirectory> dir = OpenMessageDirectory(tmp.path());
  ASSERT_NE(dir, nullptr);
  std::vector<std::string> names = dir->names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "2.msg", "3.msg", "4.msg", "5.msg", "6.msg"}));
  using Status = MessageDirectory::Opened::Status;
  struct Case {
    const char* name;
    Status status;
    // ModifiedTime follows links and gives a time only for a plain file, so the link to 2.msg has
    // one and the FIFO has none.
    bool timed;
  } cases[] = {
      {"2.msg", Status::kOpened, true},      {"3.msg", Status::kOpened, true},
      {"4.msg", Status::kNotRegular, false},  // a link to nothing is no file of the area
      {"5.msg", Status::kNotRegular, false},
      {"6.msg", Status::kNotRegular, false},
  };
  for (const Case& c : cases) {
    const size_t index = IndexOf(*dir, c.name);
    const MessageDirectory::Opened opened = dir->Open(index);
    EXPECT_EQ(opened.status, c.status) << c.name;
    EXPECT_EQ(opened.file != nullptr, c.status == Status::kOpened) << c.name;
    EXPECT_EQ(dir->ModifiedTime(index).has_value(), c.timed) << c.name;
    if (opened.file) {
      unsigned char bytes[300];
      EXPECT_EQ(opened.file->ReadAt(0, bytes, sizeof bytes), 200u) << c.name;
      // The buffer is larger than what is left, so the read stops at the end of the file: 200 -
      // 150 = 50 bytes.
      EXPECT_EQ(opened.file->ReadAt(150, bytes, sizeof bytes), 50u) << c.name;
    }
  }
}

TEST(MessageDirectory, WhatIsNoDirectoryIsNotListed) {
  testing::TempDir tmp;
  tmp.WriteFile("file", "x");
  EXPECT_EQ(OpenMessageDirectory(tmp.Path("file")), nullptr);
  EXPECT_EQ(OpenMessageDirectory(tmp.Path("missing")), nullptr);
  EXPECT_EQ(OpenMessageDirectory(""), nullptr);
  std::unique_ptr<MessageDirectory> empty = OpenMessageDirectory(tmp.path() + "/");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->names(), std::vector<std::string>{"file"});
}

TEST(MessageDirectory, BirthTimesAsTheFileSystemReportsThemOrNone) {
  testing::TempDir tmp;
  const time_t before = ::time(nullptr);
  tmp.WriteFile("1.msg", "x");
  const time_t after = ::time(nullptr);
  std::unique_ptr<MessageDirectory> none = OpenMessageDirectory(tmp.path(), BirthTimes::kNone);
  ASSERT_NE(none, nullptr);
  // With kNone the answer is empty even where the file system keeps birth times.
  EXPECT_EQ(none->Open(0).file->BirthTime(), std::nullopt);
  std::unique_ptr<MessageDirectory> reported = OpenMessageDirectory(tmp.path());
  ASSERT_NE(reported, nullptr);
  const std::optional<LocalTime> born = reported->Open(0).file->BirthTime();
  if (!born) GTEST_SKIP() << "this file system keeps no birth times";
  struct tm local {};
  ::localtime_r(&before, &local);
  // Minutes since midnight, so 13:05 becomes 13 * 60 + 5 = 785.
  const int first_minute = local.tm_hour * 60 + local.tm_min;
  ::localtime_r(&after, &local);
  const int last_minute = local.tm_hour * 60 + local.tm_min;
  // The year counts from 1900, as tm_year does.
  EXPECT_EQ(born->year, local.tm_year);
  EXPECT_GE(born->hour * 60 + born->minute, first_minute);
  EXPECT_LE(born->hour * 60 + born->minute, last_minute);
}

}  // namespace
}  // namespace vuno::platform
