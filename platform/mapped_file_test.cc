/*
 * Runs the mapped reader on real files that stay as they are, grow, or are cut while mapped, and
 * on paths it must refuse. Growth is noticed when a request reaches past the known size; a cut is
 * noticed only when a lost page is touched. The flag for lost bytes is shared by the whole process
 * and cleared when a non-empty plain file is opened, so each test opens its own file before it
 * looks at that flag.
 */
#include "platform/mapped_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace vuno::platform {
namespace {

TEST(MappedFile, ViewsAndReadsAcrossWindows) {
  testing::TempDir dir;
  // At 80 MiB the file exceeds the 32 MiB fallback window, so the scattered offsets also make the
  // window move where the whole file cannot be mapped at once.
  std::string bytes(80 << 20, '\0');
  // Marks the start of each 4096-byte block with its number modulo 256: block 1 holds 1, and the
  // last, 20479, holds 255.
  for (size_t i = 0; i < bytes.size(); i += 4096) bytes[i] = static_cast<char>(i / 4096);
  dir.WriteFile("big.SQD", bytes);
  bool not_found = true;
  std::unique_ptr<ByteSource> file = MappedFile::Open(dir.Path("big.SQD"), &not_found);
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(not_found);
  ASSERT_TRUE(file->has_views());
  for (size_t offset : {size_t{0}, size_t{40} << 20, size_t{4096}, (size_t{80} << 20) - 4096}) {
    const unsigned char* view = file->View(offset, 200);
    ASSERT_NE(view, nullptr) << offset;
    EXPECT_EQ(view[0], static_cast<unsigned char>(offset / 4096));
  }
  EXPECT_EQ(file->View((80 << 20) - 100, 200), nullptr);  // past the end
  unsigned char tail[300];
  // Unlike View, which gives all the bytes asked for or null, ReadAt shortens the request to the
  // 100 bytes left.
  EXPECT_EQ(file->ReadAt((80 << 20) - 100, tail, sizeof tail), 100u);
  EXPECT_TRUE(file->intact());
}

TEST(MappedFile, FileCutWhileMappedReadsAsZerosNotACrash) {
  testing::TempDir dir;
  dir.WriteFile("area.SQD", std::string(1 << 20, 'x'));
  std::unique_ptr<ByteSource> file = MappedFile::Open(dir.Path("area.SQD"), nullptr);
  ASSERT_NE(file, nullptr);
  ASSERT_NE(file->View(0, 16), nullptr);
  // Another program packs the base and cuts the file.
  ASSERT_EQ(truncate(dir.Path("area.SQD").c_str(), 4096), 0);
  // The size noted at opening still covers this offset, so View returns a pointer without touching
  // the page.
  const unsigned char* gone = file->View(512 * 1024, 16);
  ASSERT_NE(gone, nullptr);
  // This read is what raises SIGBUS and gets the zero page put in place, so intact() must be asked
  // after it.
  EXPECT_EQ(gone[0], 0);
  EXPECT_FALSE(file->intact());
  EXPECT_EQ(file->View(0, 16), nullptr);  // nothing more is handed out
}

// The bytes in place, which the walks read without a call: the whole file once it is
// mapped, nothing more after a cut, and the appended bytes once View has seen them.
TEST(MappedFile, BytesInPlaceFollowTheMap) {
  testing::TempDir dir;
  dir.WriteFile("area.SQD", std::string(1 << 20, 'x'));
  std::unique_ptr<ByteSource> file = MappedFile::Open(dir.Path("area.SQD"), nullptr);
  ASSERT_NE(file, nullptr);
  InPlaceViews views(*file);
  EXPECT_EQ(file->in_place().bytes, nullptr);  // nothing mapped before the first view
  const unsigned char* first = views.View(16, 4);
  ASSERT_NE(first, nullptr);
  const ByteSource::InPlace in_place = file->in_place();
  EXPECT_EQ(in_place.bytes + 16, first);
  EXPECT_EQ(in_place.length, uint64_t{1} << 20);
  EXPECT_EQ(views.View((1 << 20) - 4, 4), in_place.bytes + (1 << 20) - 4);
  // Would end at byte 1048577, one past the end of the file.
  EXPECT_EQ(views.View((1 << 20) - 4, 5), nullptr);

  const int fd = open(dir.Path("area.SQD").c_str(), O_WRONLY | O_APPEND);
  ASSERT_EQ(write(fd, "bbbb", 4), 4);
  close(fd);
  // These bytes lie beyond the mapped length, so the file is mapped anew and the old map is
  // released; the earlier pointers, first and in_place.bytes, must not be read from here on.
  const unsigned char* appended = views.View(1 << 20, 4);
  ASSERT_NE(appended, nullptr);
  EXPECT_EQ(appended[0], 'b');
  EXPECT_EQ(views.View(16, 4)[0], 'x');

  ASSERT_EQ(truncate(dir.Path("area.SQD").c_str(), 4096), 0);
  const unsigned char* gone = views.View(512 * 1024, 16);
  ASSERT_NE(gone, nullptr);
  EXPECT_EQ(gone[0], 0);
  // Points at the same flag intact() reads, set by the touch just above.
  EXPECT_NE(*file->in_place().lost, 0);
  EXPECT_EQ(views.View(0, 16), nullptr);  // nothing more is handed out, in place or not
}

TEST(MappedFile, FramesAppendedWhileTheFileIsReadAreSeen) {
  testing::TempDir dir;
  dir.WriteFile("area.SQD", std::string(8192, 'a'));
  std::unique_ptr<ByteSource> file = MappedFile::Open(dir.Path("area.SQD"), nullptr);
  ASSERT_NE(file->View(0, 16), nullptr);
  const int fd = open(dir.Path("area.SQD").c_str(), O_WRONLY | O_APPEND);
  ASSERT_EQ(write(fd, "bbbb", 4), 4);
  close(fd);
  const unsigned char* appended = file->View(8192, 4);
  ASSERT_NE(appended, nullptr);
  EXPECT_EQ(appended[3], 'b');
  // The file now has 8196 bytes and this request would end at 8197.
  EXPECT_EQ(file->View(8192, 5), nullptr);
  EXPECT_TRUE(file->intact());
}

TEST(MappedFile, RefusesWhatIsNoPlainFile) {
  testing::TempDir dir;
  bool not_found = false;
  EXPECT_EQ(MappedFile::Open(dir.Path("missing.SQD"), &not_found), nullptr);
  EXPECT_TRUE(not_found);
  // A folder can be opened for reading and is refused only by its type, so not_found goes back to
  // false.
  EXPECT_EQ(MappedFile::Open(dir.path(), &not_found), nullptr);
  EXPECT_FALSE(not_found);
  ASSERT_EQ(mkfifo(dir.Path("fifo.SQD").c_str(), 0600), 0);
  EXPECT_EQ(MappedFile::Open(dir.Path("fifo.SQD"), &not_found), nullptr);  // and does not hang
}

}  // namespace
}  // namespace vuno::platform
