// The benchmark board must be a board real tools accept: every area a sound
// Squish base, the counts in board.txt what a reader of the bytes finds, and
// the same bytes for the same seed whatever the number of threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "testing/jam_reader.h"
#include "testing/msg_builder.h"
#include "testing/squish_builder.h"
#include "testing/squish_reader.h"
#include "testing/temp_dir.h"
#include "tools/bench/board_clock.h"
#include "tools/bench/board_writer.h"
#include "tools/bench/squish_base_writer.h"
#include "tools/bench/writer_names.h"

namespace vuno::bench {
namespace {

using vuno::testing::TempDir;

// Writes small boards into temporary folders, reads them back with the readers of the testing
// library and compares what they find with the totals and texts the generator gave. For the other
// formats the Squish board of the same shape is the reference: both boards are written and
// compared message by message. The thread test compares whole files between boards, and the last
// two tests call the name, date and hash helpers directly.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Rebuilds from the four stored bytes the number PackedOrder makes from a moment, so plain integer
// comparison goes by date, then time. The bytes 21 1F 00 60 (hex) give 0x1F216000.
uint32_t Order(const vuno::testing::StoredStamp& s) {
  return (static_cast<uint32_t>(s[0] | (s[1] << 8)) << 16) | static_cast<uint32_t>(s[2] | (s[3] << 8));
}

// The writer a scan tallies for a from-name as the test reader decodes it (cut at its
// NUL): a name that does not begin with a printable ASCII byte counts as nameless.
// Kept apart from the generator's own helper, whose totals it checks.
std::string CountedWriter(const std::string& from) {
  const bool printable = !from.empty() && from[0] >= 0x20 && from[0] <= 0x7E;
  return printable ? from : "This user has NoName";
}

// Counts newer messages and their writers from the stored bytes alone, then holds the counts
// against the returned totals and board.txt.
TEST(BoardGenerator, AreasAreSoundAndCountsMatchTheirBytes) {
  struct Case {
    const char* name;
    int areas, messages, writers, text_bytes;
    bool shuffled = false;
  };
  // The text sizes fall on both sides of the 98 bytes from which WriteAreaAs adds the origin tail:
  // 300, 120, 200 and 100 are above, 0 is below. A board without messages is still allowed one
  // writer.
  const Case cases[] = {
      {"awkward names among many writers", 3, 60, 50, 300},
      {"few writers", 2, 25, 3, 120},
      {"empty text", 2, 10, 5, 0},
      {"empty areas", 2, 0, 1, 100},
      {"shuffled chains", 3, 80, 20, 200, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    BoardShape shape;
    shape.areas = c.areas;
    shape.messages = c.messages;
    shape.writers = c.writers;
    shape.text_bytes = c.text_bytes;
    shape.users = 12;
    shape.seed = 7;
    shape.shuffled_chain = c.shuffled;
    const BoardResult result = WriteBoard(shape, dir.path());
    ASSERT_EQ(result.error, "");

    const std::vector<std::string> areas = Lines(dir.ReadFile("liste.lst"));
    ASSERT_EQ(areas.size(), static_cast<size_t>(c.areas));
    // The default last run, the one vuno.cfg is checked for below.
    const uint32_t last_run = Order(vuno::testing::StoredDate(2022, 7, 1, 12, 0, 0));
    int64_t newer = 0;
    std::set<std::string> newer_writers;
    for (const std::string& area : areas) {
      SCOPED_TRACE(area);
      EXPECT_EQ(vuno::testing::CheckSound(area), std::vector<std::string>{});
      const auto files = vuno::testing::LoadSquishFiles(area);
      ASSERT_TRUE(files.has_value());
      const auto read = vuno::testing::ReadSquish(files->sqd, files->sqi);
      ASSERT_EQ(read.messages.size(), static_cast<size_t>(c.messages));
      EXPECT_EQ(read.walk_error, "");
      int backward_links = 0;
      // In an unshuffled base each frame lies behind the one before it in the chain, so one step
      // to a lower offset shows that the chain leaves file order.
      for (size_t i = 1; i < read.messages.size(); ++i) {
        backward_links += read.messages[i].offset < read.messages[i - 1].offset;
      }
      EXPECT_EQ(backward_links > 0, c.shuffled && c.messages > 1);
      uint32_t previous = 0;
      for (const auto& m : read.messages) {
        const uint32_t arrived = Order(m.message.date_arrived);
        // Equal stamps are allowed, since the stored form keeps only two-second steps and
        // neighbours may share one.
        EXPECT_GE(arrived, previous) << "arrivals ascend along the chain";
        previous = arrived;
        EXPECT_EQ(m.message.text.size(), static_cast<size_t>(c.text_bytes));
        // Strictly greater, as in WriteAreaAs: a message stamped with the last-run moment itself
        // is not newer.
        if (arrived > last_run) {
          ++newer;
          newer_writers.insert(CountedWriter(m.message.from));
        }
      }
    }
    EXPECT_EQ(result.totals.messages, int64_t{c.areas} * c.messages);
    EXPECT_EQ(result.totals.newer, newer);
    EXPECT_EQ(result.totals.newer_writers, static_cast<int64_t>(newer_writers.size()));
    // The case with empty areas has no messages on either side of the last run, so these two
    // checks would fail there.
    if (c.messages > 0) {
      EXPECT_GT(newer, 0);
      EXPECT_LT(newer, result.totals.messages) << "some messages are older than the last run";
    }

    const std::string users = dir.ReadFile("user.bbs");
    ASSERT_EQ(users.size(), 12u * 240);
    // This 12 is 240 / 20 from the record size; that the board also has 12 users is a coincidence.
    EXPECT_EQ(users[161], 12) << "record length byte of 240-byte records";

    const std::string config = dir.ReadFile("vuno.cfg");
    EXPECT_NE(config.find("\nMaxUser " + dir.path() + "/\n"), std::string::npos);
    // The year is 2022 - 1900 = 122. The lines must follow StartLog directly and in this order, so
    // they are matched as one block.
    EXPECT_NE(config.find("\nStartLog\nLastDay 01\nLastMon 07\nLastYea 122\nLastHou 12\n"
                          "LastMin 00\nLastSec 00\n"),
              std::string::npos);
    EXPECT_NE(dir.ReadFile("board.txt").find("newer " + std::to_string(newer) + "\n"),
              std::string::npos);
  }
}

// A mixed board holds every second area in JAM, with the same messages the Squish
// form of the area would hold; each JAM base is sound for the test reader.
TEST(BoardGenerator, JamAreasHoldTheSameMessagesAsSquishAreas) {
  BoardShape shape;
  shape.areas = 2;
  shape.messages = 40;
  shape.writers = 30;
  shape.text_bytes = 200;
  shape.users = 5;
  shape.seed = 11;
  TempDir squish, mixed;
  ASSERT_EQ(WriteBoard(shape, squish.path()).error, "");
  shape.format = "mixed";
  const BoardResult result = WriteBoard(shape, mixed.path());
  ASSERT_EQ(result.error, "");
  EXPECT_NE(mixed.ReadFile("board.txt").find(" format=mixed"), std::string::npos);
  // Area 0 is Squish in both boards. Equal bytes show that writing a neighbour in another format
  // does not disturb the draws of this area.
  EXPECT_EQ(squish.ReadFile("areas/AREA0000.SQD"), mixed.ReadFile("areas/AREA0000.SQD"));
  EXPECT_FALSE(mixed.Exists("areas/AREA0001.SQD"));
  const testing::JamBase jam = testing::ReadJamFiles(mixed.Path("areas/AREA0001"));
  EXPECT_EQ(testing::JamProblems(jam.jhr, jam.jdt, jam.jdx), std::vector<std::string>{});
  const auto files = vuno::testing::LoadSquishFiles(squish.Path("areas/AREA0001"));
  ASSERT_TRUE(files.has_value());
  const auto read = vuno::testing::ReadSquish(files->sqd, files->sqi);
  const auto indexed = testing::ReadJam(jam.jhr, jam.jdt, jam.jdx).Indexed();
  ASSERT_EQ(indexed.size(), read.messages.size());
  for (size_t i = 0; i < indexed.size(); ++i) {
    const auto& s = read.messages[i].message;
    EXPECT_EQ(indexed[i].Subfield(testing::jam_id::kSenderName), s.from);
    EXPECT_EQ(indexed[i].Subfield(testing::jam_id::kReceiverName), s.to);
    EXPECT_EQ(indexed[i].text, s.text);
    // Puts the little-endian words together again so that their bit fields can be taken apart
    // below.
    const int date = s.date_arrived[0] | (s.date_arrived[1] << 8);
    const int time = s.date_arrived[2] | (s.date_arrived[3] << 8);
    // For a date word of 0x1F21 the shifts give 15, 9 and 1, hence 1 September 1995. Doubling the
    // seconds loses nothing, because arrivals are made on even seconds.
    EXPECT_EQ(indexed[i].date_processed,
              testing::JamDate(1980 + (date >> 9), (date >> 5) & 15, date & 31, time >> 11, (time >> 5) & 63,
                               (time & 31) * 2));
  }
}

// A board of the three formats holds every third area as a *.MSG directory: the mark
// record as 1.msg, then the same messages the Squish form holds, from 2.msg on.
TEST(BoardGenerator, MsgAreasHoldTheSameMessagesAsSquishAreas) {
  BoardShape shape;
  shape.areas = 3;
  shape.messages = 30;
  shape.writers = 20;
  shape.text_bytes = 200;
  shape.users = 5;
  shape.seed = 12;
  TempDir squish, three;
  ASSERT_EQ(WriteBoard(shape, squish.path()).error, "");
  shape.format = "three";
  ASSERT_EQ(WriteBoard(shape, three.path()).error, "");
  EXPECT_TRUE(three.Exists("areas/AREA0000.SQD"));
  EXPECT_TRUE(three.Exists("areas/AREA0001.JHR"));
  // Thirty messages and the mark record make 31 files.
  ASSERT_EQ(three.Names("areas/AREA0002").size(), 31u);
  EXPECT_EQ(testing::ReadMsgFile(three.ReadBytes("areas/AREA0002/1.msg"))->subject, "HighWater mark");
  const auto files = vuno::testing::LoadSquishFiles(squish.Path("areas/AREA0002"));
  ASSERT_TRUE(files.has_value());
  const auto read = vuno::testing::ReadSquish(files->sqd, files->sqi);
  ASSERT_EQ(read.messages.size(), 30u);
  for (size_t i = 0; i < read.messages.size(); ++i) {
    const auto& s = read.messages[i].message;
    // The mark takes number 1, so message 0 is in 2.msg and message 29 in 31.msg.
    const auto m = testing::ReadMsgFile(three.ReadBytes("areas/AREA0002/" + std::to_string(i + 2) + ".msg"));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->from, s.from);
    EXPECT_EQ(m->to, s.to);
    EXPECT_EQ(m->subject, s.subject);
    EXPECT_EQ(m->ascii_date, s.date_text);
    EXPECT_TRUE(std::equal(m->arrived.begin(), m->arrived.end(), s.date_arrived.begin()));
    EXPECT_TRUE(std::equal(m->written.begin(), m->written.end(), s.date_written.begin()));
    // Compares from the PID line to the end of the text, passing over the control lines before it.
    // The + 1 skips the CR that ends the previous line. If the PID line is missing, npos + 1 is 0
    // and substr takes the whole text instead of throwing.
    EXPECT_EQ(m->text.substr(m->text.find("\r\x01PID") + 1), "\x01PID: vuno-bench 1\r" + s.text + '\0');
  }
}

TEST(BoardGenerator, SameSeedSameBytesWhateverTheThreads) {
  BoardShape shape;
  shape.areas = 4;
  shape.messages = 30;
  shape.writers = 40;
  shape.text_bytes = 64;
  shape.users = 10;
  shape.seed = 99;
  TempDir one, many, other;
  shape.jobs = 1;
  ASSERT_EQ(WriteBoard(shape, one.path()).error, "");
  // With four areas, four jobs give one thread per area, the most WriteBoard would start for this
  // shape.
  shape.jobs = 4;
  ASSERT_EQ(WriteBoard(shape, many.path()).error, "");
  shape.seed = 100;
  ASSERT_EQ(WriteBoard(shape, other.path()).error, "");
  for (const char* file : {"areas/AREA0000.SQD", "areas/AREA0003.SQD", "areas/AREA0003.SQI",
                           "user.bbs"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(one.ReadFile(file), many.ReadFile(file));
    // Another seed must change each of these files; otherwise a generator that ignored its seed
    // would pass the check above.
    EXPECT_NE(one.ReadFile(file), other.ReadFile(file));
  }
}

TEST(BoardGenerator, FewWritersWriteMostAndSomeUsersAreWriters) {
  // One generator runs through all the calls below, so their order and number of draws decide the
  // data the later ones get.
  BenchRandom random(5);
  const std::vector<std::string> names = MakeWriterNames(1000, random);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  const std::vector<uint32_t> sequence = MakeWriterSequence(20000, 1000, 1.0, random);
  std::map<uint32_t, int> share;
  for (uint32_t w : sequence) ++share[w];
  EXPECT_EQ(share.size(), 1000u) << "every writer writes";
  int top_ten = 0;
  // Low numbers are the busiest writers. With exponent 1 and 1000 writers the first ten should
  // have about 2.93 / 7.49 of the messages, or 39 percent, well above the fifth asked for.
  for (uint32_t w = 0; w < 10; ++w) top_ten += share[w];
  EXPECT_GT(top_ten, 20000 / 5) << "the ten busiest write a large share";

  const std::vector<std::string> users = MakeUserNames(100, 40, names, random);
  const std::set<std::string> writers(names.begin(), names.end());
  const auto shared = std::count_if(users.begin(), users.end(),
                                    [&](const std::string& u) { return writers.count(u) > 0; });
  // Exactly 40 percent of 100 users: this also fails if an invented user happens to bear a
  // writer's name.
  EXPECT_EQ(shared, 40);
  EXPECT_TRUE(std::find(users.begin(), users.end(), names[0]) != users.end())
      << "the busiest writer is a local user";
}

TEST(BoardGenerator, DateFormsPinned) {
  const BoardMoment m{1995, 9, 1, 12, 0, 0};
  const auto stamp = DosStamp(m);
  // The date word is 15 << 9 | 9 << 5 | 1 = 0x1F21 and the time word 12 << 11 = 0x6000, each
  // stored low byte first.
  EXPECT_EQ(std::vector<unsigned char>(stamp.begin(), stamp.end()),
            (std::vector<unsigned char>{0x21, 0x1F, 0x00, 0x60}));
  EXPECT_EQ(DateText({2012, 4, 19, 19, 51, 2}), "19 Apr 12  19:51:02");
  // A leap day one step before midnight: an error in the day count or in the split of the rest
  // would show as another day.
  EXPECT_EQ(ToBoardMoment(ToBoardSeconds({2024, 2, 29, 23, 59, 58})).day, 29);
  EXPECT_EQ(SquishNameHash("All"), 0x0000682Cu);
  EXPECT_EQ(SquishNameHash("Scott Dudley"), 0x67BBFBE9u);
}

}  // namespace
}  // namespace vuno::bench
