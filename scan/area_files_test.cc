/*
 * Checks which file or directory OpenAreaFile settles on for a base path, and what path and format
 * it reports, without touching a disk. Files plays the disk: its opener and its time reader answer
 * from the same map. The expected path matters in failing rows too, because the scan reports a
 * failed area under it.
 */
#include "scan/area_files.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "testing/msg_builder.h"

namespace vuno::scan {
namespace {

// Names that exist with their modification times; `unreadable` ones exist but do not open.
struct Files {
  std::map<std::string, int64_t> times;
  std::set<std::string> unreadable;

  // The returned function keeps `this`, so the Files object has to stay alive and in place while
  // the function is in use.
  DataFileOpener Opener() {
    return [this](const std::string& path, bool* not_found) -> std::unique_ptr<ByteSource> {
      *not_found = times.count(path) == 0;
      // Null with *not_found false means that the name exists but does not open; with true it is
      // absent.
      if (*not_found || unreadable.count(path) != 0) return nullptr;
      return std::make_unique<MemoryByteSource>(std::vector<unsigned char>(path.begin(), path.end()));
    };
  }
  // An unreadable name still has a time, so a newer spelling that does not open can be the one
  // chosen.
  ModifiedTimeReader Times() {
    return [this](const std::string& path) -> std::optional<int64_t> {
      const auto it = times.find(path);
      if (it == times.end()) return std::nullopt;
      return it->second;
    };
  }
};

TEST(AreaFiles, ChoosesTheFormatAndTheSpelling) {
  struct Case {
    const char* name;
    std::map<std::string, int64_t> times;
    std::set<std::string> unreadable;
    // Also checked where nothing opens: then it is the upper-case Squish name, even in the row
    // where a.sqd is the newer file.
    std::string path;
    BaseFormat format;
    bool opened;
  } cases[] = {
      {"squish upper", {{"a.SQD", 1}}, {}, "a.SQD", BaseFormat::kSquish, true},
      {"squish lower", {{"a.sqd", 1}}, {}, "a.sqd", BaseFormat::kSquish, true},
      {"both, upper newer", {{"a.SQD", 5}, {"a.sqd", 4}}, {}, "a.SQD", BaseFormat::kSquish, true},
      {"both, lower newer", {{"a.SQD", 4}, {"a.sqd", 5}}, {}, "a.sqd", BaseFormat::kSquish, true},
      {"both, same time", {{"a.SQD", 5}, {"a.sqd", 5}}, {}, "a.SQD", BaseFormat::kSquish, true},
      {"squish beside jam", {{"a.sqd", 1}, {"a.JHR", 9}}, {}, "a.sqd", BaseFormat::kSquish, true},
      {"jam upper", {{"a.JHR", 1}}, {}, "a.JHR", BaseFormat::kJam, true},
      {"jam lower", {{"a.jhr", 1}}, {}, "a.jhr", BaseFormat::kJam, true},
      {"jam both, lower newer", {{"a.JHR", 1}, {"a.jhr", 2}}, {}, "a.jhr", BaseFormat::kJam, true},
      {"jam both, upper newer", {{"a.JHR", 3}, {"a.jhr", 2}}, {}, "a.JHR", BaseFormat::kJam, true},
      {"jam where the squish file does not open", {{"a.SQD", 1}, {"a.jhr", 1}}, {"a.SQD"}, "a.jhr",
       BaseFormat::kJam, true},
      {"newer spelling that does not open", {{"a.SQD", 1}, {"a.sqd", 2}}, {"a.sqd"}, "a.SQD",
       BaseFormat::kSquish, false},
      {"nothing", {}, {}, "a.SQD", BaseFormat::kSquish, false},
      {"jam that does not open", {{"a.JHR", 1}}, {"a.JHR"}, "a.SQD", BaseFormat::kSquish, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Files files{c.times, c.unreadable};
    const OpenedAreaFile opened = OpenAreaFile("a", files.Opener(), files.Times());
    EXPECT_EQ(opened.file != nullptr, c.opened);
    EXPECT_EQ(opened.path, c.path);
    // In rows that open nothing the format is a filler and goes unchecked.
    if (c.opened) {
      EXPECT_EQ(opened.format, c.format);
    }
  }
}

// The directory `a` is listed as `a` but reported as `a/`; a name that already ends in a slash
// gets no second one. The slash is what FormatOfPath tells a *.MSG area by.
TEST(AreaFiles, ADirectoryIsAMsgAreaWhereNoBaseOpens) {
  struct Case {
    const char* name;
    std::string base;
    std::map<std::string, int64_t> times;
    std::set<std::string> directories;  // those that can be listed
    std::string path;
    BaseFormat format;
    bool opened;
  } cases[] = {
      {"directory", "a", {}, {"a"}, "a/", BaseFormat::kMsg, true},
      {"directory named with its slash", "/fido/net/", {}, {"/fido/net/"}, "/fido/net/", BaseFormat::kMsg, true},
      {"squish beside it", "a", {{"a.sqd", 1}}, {"a"}, "a.sqd", BaseFormat::kSquish, true},
      {"jam beside it", "a", {{"a.JHR", 1}}, {"a"}, "a.JHR", BaseFormat::kJam, true},
      {"not listed", "a", {}, {}, "a.SQD", BaseFormat::kSquish, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Files files{c.times, {}};
    const std::set<std::string> directories = c.directories;
    const MessageDirectoryOpener list = [&](const std::string& path) -> std::unique_ptr<MessageDirectory> {
      return directories.count(path) != 0 ? std::make_unique<testing::MemoryMessageDirectory>() : nullptr;
    };
    const OpenedAreaFile opened = OpenAreaFile(c.base, files.Opener(), files.Times(), list);
    EXPECT_EQ(opened.opened(), c.opened);
    // Also holds for the row that opens nothing: its format is kSquish, so the directory has to be
    // null there.
    EXPECT_EQ(opened.directory != nullptr, c.format == BaseFormat::kMsg);
    EXPECT_EQ(opened.path, c.path);
    if (c.opened) {
      EXPECT_EQ(opened.format, c.format);
    }
  }
}

// The lower-case file is the newer one, 2 against 1, but without a time reader that cannot count.
TEST(AreaFiles, WithoutTimesTheUpperCaseSpellingWins) {
  Files files{{{"a.SQD", 1}, {"a.sqd", 2}}, {}};
  EXPECT_EQ(OpenAreaFile("a", files.Opener(), nullptr).path, "a.SQD");
}

}  // namespace
}  // namespace vuno::scan
