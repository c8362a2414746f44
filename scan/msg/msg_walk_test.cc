/*
 * Builds message areas in memory, walks them and checks the count, the damage flag, the writers
 * and the day cells. Every test goes through Walk, which uses the same last run each time, so a
 * message's own dates decide whether it reaches the tallies. The count covers old messages too,
 * while writers and days show only the newer ones. Tests that pass an ExtraTally open the area on
 * it before the walk and close it with the walk's result afterwards.
 */
#include "scan/msg/msg_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan/squish/squish_walk.h"
#include "testing/msg_builder.h"

namespace vuno::scan {
namespace {

using testing::BuildMsgFile;
using testing::MemoryMessageDirectory;
using testing::MsgEcho;
using testing::MsgFields;
using testing::MsgStamp;

// The last run: 1 March 1995, 12:00:00.
const PackedStamp kLastRun = PackLastRun(1, 3, 95, 12, 0, 0);

// What one walk leaves behind. names() follows the order of the writer list, so with a different
// writer in each file it shows the order in which the files were read.
struct Walked {
  MsgWalkResult result;
  WriterList writers;
  DayTally days{70};
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : writers.entries()) out.emplace_back(e.Name());
    return out;
  }
};

// The extra tally gets a pointer to the list inside the local `w`, so it must be told that the
// scan has ended before `w` is returned.
Walked Walk(MessageDirectory& directory, ExtraTally* extra = nullptr) {
  Walked w;
  if (extra != nullptr) extra->UseWriterList(&w.writers);
  w.result = WalkMessageDirectory(directory, kLastRun, w.writers, w.days, extra);
  // The list is asked for no more once the scan has ended, wherever it is moved to.
  if (extra != nullptr) extra->ScanEnded();
  return w;
}

// The default, 2 March, is one day after the last run, so these messages count as newer.
testing::Bytes Echo(const std::string& from, int day = 2) { return BuildMsgFile(MsgEcho(from, 1995, 3, day)); }

// Takes calendar values and stores them with the offsets that StampOfLocalTime adds back:
// Local(1995, 4, 5, 9) holds year 95 and month 3.
LocalTime Local(int year, int month, int day, int hour) {
  LocalTime t;
  t.year = year - 1900;
  t.month = month - 1;
  t.mday = day;
  t.hour = hour;
  return t;
}

// Five of the eleven names give a number from 1 to 65535. Sorting is by value, so 2 comes before
// 10, which plain name order would reverse; leading zeros and the case of the extension make no
// difference.
TEST(MsgWalk, ReadsTheMessagesInAscendingNumberWhateverTheListing) {
  MemoryMessageDirectory dir;
  dir.Add("10.msg", Echo("Tenth"))
      .Add("lastread", testing::ToBytes("xx"))
      .Add("2.MSG", Echo("Second"))
      .Add("0003.msg", Echo("Third"))
      .Add("65535.msg", Echo("Last"))
      .Add("65536.msg", Echo("Beyond"))
      .Add("0.msg", Echo("Zero"))
      .Add("4.msg.tmp", Echo("Temporary"))
      .Add("x4.msg", Echo("Odd"))
      .Add(".msg", Echo("Bare"))
      .Add("5.mSg", Echo("Fifth"));
  const Walked w = Walk(dir);
  EXPECT_EQ(w.result.count, 5);
  EXPECT_FALSE(w.result.damaged);
  EXPECT_EQ(w.names(), (std::vector<std::string>{"Second", "Third", "Fifth", "Tenth", "Last"}));
  // These are refused by name in MessagesByNumber, before the walk opens anything.
  EXPECT_EQ(dir.opens("65536.msg") + dir.opens("lastread") + dir.opens("0.msg"), 0);
}

TEST(MsgWalk, OfNamesForOneNumberTheFileModifiedLastIsRead) {
  MemoryMessageDirectory dir;
  // Time 300 beats 100 and 200, so 007.msg stands for number 7.
  dir.Add("7.msg", Echo("Lower"), 100).Add("007.msg", Echo("Zeros"), 300).Add("7.MSG", Echo("Upper"), 200);
  // With equal times the first in name order stays, because only a strictly later time replaces
  // it; "M" sorts before "m", so 8.MSG is read.
  dir.Add("8.MSG", Echo("Tie upper"), 50).Add("8.msg", Echo("Tie lower"), 50);
  const Walked w = Walk(dir);
  EXPECT_EQ(w.result.count, 2);
  EXPECT_EQ(w.names(), (std::vector<std::string>{"Zeros", "Tie upper"}));
  // The losers are asked for their modification time but never opened.
  EXPECT_EQ(dir.opens("7.msg") + dir.opens("7.MSG") + dir.opens("8.msg"), 0);
  // A name that is no regular file loses to one that is.
  MemoryMessageDirectory other;
  // 09.msg is first in name order, so 9.msg could displace it only with a time later than 1.
  other.AddOther("9.msg", MemoryMessageDirectory::Kind::kOther).Add("09.msg", Echo("Plain"), 1);
  EXPECT_EQ(Walk(other).names(), (std::vector<std::string>{"Plain"}));
}

TEST(MsgWalk, TheHighWaterMarkRecordIsNoMessageButAMessageAsOneIs) {
  // Dated after the last run, so it is the subject that keeps the record out. IsHighWaterMark
  // compares the whole subject and does not look at the sender.
  MsgFields library = MsgEcho("-=|smapi internal|=-", 1995, 3, 5);
  library.subject = "High wadda' mark";
  library.text = std::string("NOECHO\r") + '\0';
  MsgFields tosser = MsgEcho("CrashMail II", 1995, 3, 5);
  tosser.subject = "HighWater mark";
  tosser.text = "";
  for (const MsgFields& mark : {library, tosser}) {
    MemoryMessageDirectory dir;
    dir.Add("1.msg", BuildMsgFile(mark)).Add("2.msg", Echo("Anna"));
    const Walked w = Walk(dir);
    EXPECT_EQ(w.result.count, 1) << mark.from;
    EXPECT_EQ(w.names(), (std::vector<std::string>{"Anna"})) << mark.from;
  }
  // A real message can be 1.msg; and only number 1 is the record.
  MemoryMessageDirectory real;
  real.Add("1.msg", Echo("First")).Add("2.msg", BuildMsgFile(tosser));
  const Walked w = Walk(real);
  EXPECT_EQ(w.result.count, 2);
  EXPECT_EQ(w.names(), (std::vector<std::string>{"First", "CrashMail II"}));
}

TEST(MsgWalk, DamagedFilesArePassedOverAndOtherEntriesNeverRead) {
  testing::Bytes short_file = Echo("Short");
  // One byte less than the 190 of a header.
  short_file.resize(189);
  // The walk asks only for a full header, so a message with an empty text still counts.
  testing::Bytes just_header = BuildMsgFile([] {
    MsgFields f = MsgEcho("Bare", 1995, 3, 2);
    f.text = "";
    return f;
  }());
  MemoryMessageDirectory dir;
  dir.Add("2.msg", Echo("Anna"))
      .Add("3.msg", short_file)
      .AddOther("4.msg", MemoryMessageDirectory::Kind::kUnreadable)
      .AddOther("5.msg", MemoryMessageDirectory::Kind::kOther)
      .Add("6.msg", just_header)
      .Add("7.msg", Echo("Bob"));
  const Walked w = Walk(dir);
  // Files 2, 6 and 7 count. The short and the unreadable one set the flag, and Bob at the end
  // shows that the walk went on past them.
  EXPECT_EQ(w.result.count, 3);
  EXPECT_TRUE(w.result.damaged);
  EXPECT_EQ(w.names(), (std::vector<std::string>{"Anna", "Bare", "Bob"}));
  // A FIFO or device alone is no damage.
  MemoryMessageDirectory fifo;
  // This needs a directory of its own, since in the one above other files have already set the
  // flag.
  fifo.AddOther("5.msg", MemoryMessageDirectory::Kind::kOther);
  EXPECT_FALSE(Walk(fifo).result.damaged);
  MemoryMessageDirectory empty;
  const Walked none = Walk(empty);
  EXPECT_EQ(none.result.count, 0);
  EXPECT_FALSE(none.result.damaged);
}

TEST(MsgWalk, TheArrivalComesFromTheStampTheBirthTimeTheWrittenStampOrTheAsciiDate) {
  // Each message is newer only by the date its row names; the others point before
  // the last run or are unusable.
  const auto old_stamp = MsgStamp(1994, 1, 1, 0, 0, 0);
  // Falls on 2 April, a day no other source in the table uses, so a wrong choice of source shows
  // up in the day cell.
  const auto new_stamp = MsgStamp(1995, 4, 2, 8, 0, 0);
  struct Case {
    const char* what;
    std::array<unsigned char, 4> arrived;
    std::optional<LocalTime> born;
    std::array<unsigned char, 4> written;
    std::string ascii;
    bool newer;
    int day;  // of April 1995, where newer
  };
  // ArrivalStamp stops at the first source it believes, even an old one: a birth time in 1994
  // hides a written stamp of 1995. The zone bytes {2, 0, 0, 0} read as day 2 of month 0, so that
  // row falls through to the ASCII date.
  const Case cases[] = {
      {"arrived stamp wins over all", new_stamp, Local(1994, 1, 1, 0), old_stamp, "01 Jan 94  00:00:00", true, 2},
      {"an old arrived stamp is believed", old_stamp, Local(1995, 4, 3, 0), new_stamp, "", false, 0},
      {"time word first", testing::MsgStampTimeFirst(1995, 4, 4, 1, 0, 0), std::nullopt, old_stamp, "", true, 4},
      {"zero stamps: the birth time", {}, Local(1995, 4, 5, 9), new_stamp, "", true, 5},
      {"the birth time decides though old", {}, Local(1994, 4, 5, 9), new_stamp, "", false, 0},
      {"no birth time: the written stamp", {}, std::nullopt, MsgStamp(1995, 4, 6, 0, 0, 0), "", true, 6},
      {"no stamp at all: the Fido date", {}, std::nullopt, {}, "07 Apr 95  10:11:12", true, 7},
      {"the SEAdog date", {2, 0, 0, 0}, std::nullopt, {1, 0, 0, 0}, "Sat  8 Apr 95 10:11", true, 8},
      {"no usable date", {}, std::nullopt, {}, "yesterday", false, 0},
  };
  for (const Case& c : cases) {
    // All three date fields are replaced below, so the January date given here decides nothing.
    MsgFields f = MsgEcho("Writer", 1995, 1, 1);
    f.arrived = c.arrived;
    f.written = c.written;
    f.ascii_date = c.ascii;
    MemoryMessageDirectory dir;
    dir.Add("2.msg", BuildMsgFile(f), 0, c.born);
    const Walked w = Walk(dir);
    // The count rises before the arrival is looked at, so old and undated messages are in it as
    // well.
    EXPECT_EQ(w.result.count, 1) << c.what;
    EXPECT_EQ(w.writers.writerCount(), c.newer ? 1u : 0u) << c.what;
    if (c.newer) {
      EXPECT_EQ(w.days.Cell(95, 4, c.day), 1u) << c.what;
    }
  }
}

TEST(MsgWalk, WritersAsSquishFromNamesAndTheTextUpToItsNul) {
  // No NUL fits into the 36 bytes, so the name has to end at the field's width.
  MsgFields full = MsgEcho(std::string(36, 'F'), 1995, 3, 2);  // fills its field
  MsgFields noname = MsgEcho("\x01hidden", 1995, 3, 2);
  MsgFields with_text = MsgEcho("Anna", 1995, 3, 2);
  with_text.to = "Bob";
  with_text.subject = "Re: dates";
  // The text ends at the NUL after 8 + 6 = 14 bytes; "left over" must not be counted.
  with_text.text = std::string("\x01PID: x\rHello\r") + '\0' + "left over";
  MsgFields no_nul = MsgEcho("Anna", 1995, 3, 3);
  // The first read of 8192 bytes holds 8002 of the text. The next asks for 16384, gets the
  // remaining 11998, and the short read marks the end.
  no_nul.text = std::string(20000, 'x');  // longer than one read, ends with the file
  MsgFields header_only = MsgEcho("Anna", 1995, 3, 4);
  header_only.text = "";
  MemoryMessageDirectory dir;
  dir.Add("2.msg", BuildMsgFile(full))
      .Add("3.msg", BuildMsgFile(noname))
      .Add("4.msg", BuildMsgFile(with_text))
      .Add("5.msg", BuildMsgFile(no_nul))
      .Add("6.msg", BuildMsgFile(header_only));
  ExtraTally extra;
  extra.AreaBegun("/fido/area/");
  const Walked w = Walk(dir, &extra);
  extra.AreaEnded(w.result.count, w.result.damaged);
  extra.Finish();
  ASSERT_EQ(w.writers.entries().size(), 3u);
  EXPECT_EQ(w.writers.entries()[0].Name(), std::string(36, 'F'));
  EXPECT_EQ(w.writers.entries()[1].Name(), kNoName);
  EXPECT_EQ(w.writers.entries()[2].Name(), "Anna");
  EXPECT_EQ(w.writers.entries()[2].msgCount, 3u);
  // The header-only message adds 0.
  EXPECT_EQ(w.writers.entries()[2].text_bytes, 14u + 20000u);
  // The first three messages are of 2 March; the other two fall on the 3rd and 4th.
  EXPECT_EQ(w.days.Cell(95, 3, 2), 3u);
  // The texts' facts: the kludge line of the text is no written line, the text of
  // 20,000 bytes read whole is one line, and the PID names the program.
  EXPECT_EQ(extra.LinesOf("Anna").lines, 2u);
  EXPECT_EQ(extra.programs().Find("x"), 1u);
  // The order differs from the writer list: Anna was met last but comes first here, with three
  // messages against one for each of the others.
  ASSERT_EQ(extra.areas()[0].writers.size(), 3u);
  EXPECT_EQ(extra.areas()[0].writers[0].name, "Anna");
  EXPECT_EQ(extra.areas()[0].writers[0].messages, 3u);
}

// A text longer than the first read, with its lines and its tear line beyond it.
TEST(MsgWalk, TheWholeTextGivesTheTextsFacts) {
  MsgFields long_text = MsgEcho("Anna", 1995, 3, 2);
  // 9000 bytes exceed the 8002 text bytes of the first read, so the quote, the tear line and the
  // origin are found only if the rest of the file is read too.
  long_text.text = std::string(9000, 'x') + "\r> quoted\r--- Tearing 1\r * Origin: x (2:5020/1)\r";
  MemoryMessageDirectory dir;
  dir.Add("2.msg", BuildMsgFile(long_text));
  ExtraTally extra;
  extra.AreaBegun("/fido/area/");
  const Walked w = Walk(dir, &extra);
  extra.AreaEnded(w.result.count, w.result.damaged);
  EXPECT_EQ(extra.LinesOf("Anna").lines, 2u);
  EXPECT_EQ(extra.LinesOf("Anna").quoted, 1u);
  EXPECT_EQ(extra.programs().Find("Tearing"), 1u);
  EXPECT_EQ(extra.networks().size(), 1u);
}

// From a cold cache the files ahead are opened early and their bytes asked for; the
// messages read are the same. A warm area is read without that advice.
TEST(MsgWalk, AColdAreaIsReadAheadWithTheSameResult) {
  // Both runs must meet the same expectations; only the number of advised files may differ.
  for (const bool cold : {false, true}) {
    SCOPED_TRACE(cold ? "cold" : "warm");
    MemoryMessageDirectory dir;
    dir.SetCold(cold);
    // 39 messages from seven writers, as n % 7 takes each value from 0 to 6. They are more than
    // the 16 files opened ahead, so the queue has to refill during the walk.
    for (int n = 2; n <= 40; ++n) dir.Add(std::to_string(n) + ".msg", Echo("Writer " + std::to_string(n % 7)));
    // Too short for a header: it is opened and advised like the rest, then sets the flag instead
    // of being counted.
    dir.Add("41.msg", testing::Bytes(100, 'x'));
    const Walked w = Walk(dir);
    EXPECT_EQ(w.result.count, 39);
    EXPECT_TRUE(w.result.damaged);
    EXPECT_EQ(w.writers.writerCount(), 7u);
    EXPECT_EQ(w.days.Cell(95, 3, 2), 39u);
    // Opening early must not lead to a second open when the walk reaches the file.
    for (int n = 2; n <= 41; ++n) EXPECT_EQ(dir.opens(std::to_string(n) + ".msg"), 1) << n;
    // Until the first cache miss the queue holds one file, so 2.msg is opened without advice and
    // the 39 after it get it.
    EXPECT_EQ(dir.advised(), cold ? 39 : 0);  // every file but the first, found cold
  }
}

}  // namespace
}  // namespace vuno::scan
