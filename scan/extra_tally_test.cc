#include "scan/extra_tally.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <string>

#include "scan/squish/squish_walk.h"
#include "testing/squish_builder.h"

namespace vuno::scan {
namespace {

using testing::StoredDate;

TEST(NormaliseSubject, RemovesLeadingReplyMarksAndTheirBlanks) {
  const struct {
    std::string_view subject, normalised;
  } kCases[] = {
      {"Hello", "Hello"},
      {"Re: Hello", "Hello"},
      {"RE:Hello", "Hello"},
      {"Re: Re^2: Re[13]:  RE: Hello ", "Hello "},
      {"  Re:   Hello", "Hello"},
      {"  Hello", "  Hello"},        // blanks go only with a mark
      {"Re:\tHello", "\tHello"},    // a tab is no blank
      {"re: Hello", "re: Hello"},    // only the marks' own spellings
      {"rE: Hello", "rE: Hello"},
      {"RE^2: Hello", "RE^2: Hello"},
      {"RE[2]: Hello", "RE[2]: Hello"},
      {"Re^:Hello", "Re^:Hello"},    // a mark needs its number
      {"Re[2 Hello", "Re[2 Hello"},
      {"Re Hello", "Re Hello"},
      {"Hello Re: there", "Hello Re: there"},
      {"Re:", ""},
      {"Re:   ", ""},
      {"Reply: Hello", "Reply: Hello"},
      {"", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.subject));
    EXPECT_EQ(NormaliseSubject(c.subject), c.normalised);
  }
}

TEST(Weekday, CalendarDatesAndDaysThatDoNotExist) {
  const struct {
    int year, month, day, weekday;
  } kCases[] = {
      {1970, 1, 1, 3},    {1980, 1, 1, 1},  {1995, 9, 1, 4},   {2000, 2, 29, 1},
      {2024, 12, 23, 0},  {2107, 12, 31, 5}, {1999, 2, 29, -1}, {1900 + 95, 4, 31, -1},
      {1995, 0, 1, -1},   {1995, 13, 1, -1}, {1995, 1, 0, -1},   {2100, 2, 29, -1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
    EXPECT_EQ(Weekday(c.year, c.month, c.day), c.weekday);
  }
}

testing::SquishMessage Message(std::string from, std::string to, std::string subject, int hour,
                               std::string text, std::string control = "") {
  testing::SquishMessage m;
  m.from = std::move(from);
  m.to = std::move(to);
  m.subject = std::move(subject);
  m.date_arrived = StoredDate(1995, 9, 1, hour, 0, 0);  // a Friday
  m.text = std::move(text);
  m.control = std::move(control);
  return m;
}

std::map<std::string, uint64_t> AsMap(const std::vector<std::pair<std::string_view, uint64_t>>& entries) {
  std::map<std::string, uint64_t> map;
  for (const auto& [text, total] : entries) map[std::string(text)] = total;
  return map;
}

TEST(ExtraTally, TheSquishWalkHandsOverTheHeaderFieldsOfNewerMessages) {
  testing::SquishBuilder builder;
  const std::string full_to(36, 't');
  const std::string full_subject(72, 's');
  builder.Add(Message("Anna", "Bob", "Re: Plans", 0, "12345", "\x01MSGID: 1"));
  builder.Add(Message("Anna", "All", "Plans", 23, "1"));
  builder.Add(Message("\x81rger", full_to, full_subject, 23, ""));
  testing::SquishMessage old = Message("Old", "Bob", "Plans", 12, "ignored");
  old.date_arrived = StoredDate(1990, 1, 1, 12, 0, 0);
  builder.Add(old);
  const testing::SquishBase base = builder.Build();
  MemoryByteSource source(base.sqd);
  WriterList writers;
  DayTally days(70);
  ExtraTally extra;
  extra.AreaBegun("area.SQD");
  const PackedStamp last_run = StampFromMessageDate(StoredDate(1995, 1, 1, 0, 0, 0).data());
  const WalkResult walk = WalkSquishData(source, last_run, writers, days, &extra);
  extra.AreaEnded(walk.count, walk.damaged);
  ASSERT_FALSE(walk.damaged);

  ASSERT_EQ(extra.areas().size(), 1u);
  EXPECT_EQ(extra.areas()[0].messages, 4);
  EXPECT_EQ(extra.areas()[0].newer, 3u);
  EXPECT_EQ(extra.areas()[0].format, AreaFormat::kSquish);
  EXPECT_EQ(extra.hours()[0], 1u);
  EXPECT_EQ(extra.hours()[23], 2u);
  EXPECT_EQ(extra.hours()[12], 0u);
  EXPECT_EQ(extra.weekdays()[4], 3u);
  EXPECT_EQ(AsMap(extra.receivers().Entries()),
            (std::map<std::string, uint64_t>{{"Bob", 1}, {"All", 1}, {full_to, 1}}));
  EXPECT_EQ(AsMap(extra.subjects().Entries()), (std::map<std::string, uint64_t>{{"Plans", 2}, {full_subject, 1}}));
  // Text bytes, summed per writer, leave out the header and the control information.
  ASSERT_EQ(writers.entries().size(), 2u);
  EXPECT_EQ(writers.entries()[0].Name(), "Anna");
  EXPECT_EQ(writers.entries()[0].text_bytes, 6u);
  EXPECT_EQ(writers.entries()[1].Name(), kNoName);
  EXPECT_EQ(writers.entries()[1].text_bytes, 0u);
}

TEST(ExtraTally, AreasKeepTheirFormatAndStatus) {
  ExtraTally extra;
  extra.AreaBegun("a.SQD");
  extra.AreaEnded(5, false);
  extra.AreaFailed("b.SQD");
  extra.AreaBegun("c.jhr");
  extra.AreaEnded(2, true);
  extra.AreaBegun("/fido/net/");
  extra.AreaEnded(7, false);
  ASSERT_EQ(extra.areas().size(), 4u);
  EXPECT_EQ(extra.areas()[0].status, AreaStatus::kOk);
  EXPECT_EQ(extra.areas()[1].status, AreaStatus::kMissing);
  EXPECT_EQ(extra.areas()[1].format, AreaFormat::kNone);
  EXPECT_EQ(extra.areas()[2].status, AreaStatus::kDamaged);
  EXPECT_EQ(extra.areas()[2].format, AreaFormat::kJam);
  EXPECT_EQ(extra.areas()[2].messages, 2);
  EXPECT_EQ(extra.areas()[3].format, AreaFormat::kMsg);
}

TEST(TextTally, SumsAmountsPerTextAcrossGrowth) {
  TextTally<8> tally;
  for (int i = 0; i < 5000; ++i) tally.Add("t" + std::to_string(i % 1000), 2);
  tally.Add("longer than eight", 1);
  EXPECT_EQ(tally.size(), 1001u);
  const auto map = AsMap(tally.Entries());
  EXPECT_EQ(map.at("t0"), 10u);
  EXPECT_EQ(map.at("t999"), 10u);
  EXPECT_EQ(map.at("longer t"), 1u);
}

// Emptied after a large area, the table gives up most of its room; what comes after
// is counted as in a new one, through growth again.
TEST(TextTally, ClearedAfterManyTextsCountsAnewAcrossGrowth) {
  TextTally<8> tally;
  for (int i = 0; i < 20000; ++i) tally.Add("t" + std::to_string(i), 1);
  for (int round = 0; round < 2; ++round) {
    tally.Clear();
    EXPECT_EQ(tally.size(), 0u);
    EXPECT_EQ(tally.Find("t0"), 0u);
    for (int i = 0; i < 3000; ++i) tally.Add("u" + std::to_string(i % 600), 2);
    EXPECT_EQ(tally.size(), 600u);
    const auto map = AsMap(tally.Entries());
    EXPECT_EQ(map.size(), 600u);
    EXPECT_EQ(map.at("u0"), 10u);
    EXPECT_EQ(map.at("u599"), 10u);
  }
}

// A queue that keeps every job as long as it may, so a batch handed over is counted
// only after the walk has filled the batches that come next.
class LateJobs : public JobQueue {
 public:
  size_t capacity() const override { return 2; }
  void Submit(std::function<void()> job) override {
    if (jobs_.size() == capacity()) RunOldest();
    jobs_.push_back(std::move(job));
  }
  void Drain() override {
    while (!jobs_.empty()) RunOldest();
  }

 private:
  void RunOldest() {
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    job();
  }
  std::deque<std::function<void()>> jobs_;
};

// Many areas: receivers and subjects are cut at their first NUL and to their width,
// and an area's totals join the board's, whether the batches are counted in place or
// late.
TEST(ExtraTally, ReceiversAndSubjectsOverManyAreas) {
  for (const bool late : {false, true}) {
    SCOPED_TRACE(late ? "late" : "in place");
    ExtraTally tally(late ? std::make_unique<LateJobs>() : nullptr);
    const std::string long_subject(80, 's');
    for (int area = 0; area < 5; ++area) {
      tally.AreaBegun("area" + std::to_string(area) + ".SQD");
      for (int i = 0; i < 7000; ++i) {
        const std::string to = i % 3 == 0 ? std::string("All\0junk", 8) : "Writer " + std::to_string(i % 97);
        const std::string subject = i % 11 == 0 ? long_subject : "Re: thread " + std::to_string((i + area) % 301);
        tally.Count({.arrived = 0x1F216000u, .to = to, .subject = subject});
      }
      tally.AreaEnded(7000, false);
    }
    tally.Finish();
    const auto receivers = AsMap(tally.receivers().Entries());
    EXPECT_EQ(receivers.at("All"), 5u * 2334u);
    EXPECT_EQ(receivers.at("Writer 1"), 5u * 49u);
    EXPECT_EQ(receivers.size(), 98u);
    const auto subjects = AsMap(tally.subjects().Entries());
    EXPECT_EQ(subjects.at(std::string(72, 's')), 5u * 637u);
    uint64_t all = 0;
    for (const auto& [subject, total] : subjects) all += total;
    EXPECT_EQ(all, 5u * 7000u);
    EXPECT_EQ(tally.areas()[4].newer, 7000u);
  }
}

// Whole header fields, as a Squish walk hands them over: the text ends at the first
// NUL wherever it lies, whatever bytes follow it, and a field without one is all text.
// The fields lie apart or one after the other as in a header (which a tally handing
// its batches to another thread copies another way), counted in place or late.
TEST(ExtraTally, WholeFieldsEndAtTheirFirstNulAtEveryLength) {
  const auto field = [](size_t width, size_t length) {
    std::string f(width, 'J');  // what a tosser may leave behind the NUL
    for (size_t i = 0; i < length; ++i) f[i] = static_cast<char>('a' + i % 26);
    if (length < width) f[length] = '\0';
    return f;
  };
  for (const bool late : {false, true}) {
    for (const bool adjacent : {false, true}) {
      SCOPED_TRACE(std::string(late ? "late" : "in place") + (adjacent ? ", one after the other" : ", apart"));
      ExtraTally tally(late ? std::make_unique<LateJobs>() : nullptr);
      for (size_t length = 0; length <= kSubjectBytes; ++length) {
        const std::string to = field(kReceiverBytes, std::min(length, kReceiverBytes));
        const std::string subject = field(kSubjectBytes, length);
        const std::string header = to + subject + "orig";  // what follows the subject in a header
        if (adjacent) {
          tally.Count({.arrived = 0x1F216000u,
                       .to = std::string_view(header).substr(0, kReceiverBytes),
                       .subject = std::string_view(header).substr(kReceiverBytes, kSubjectBytes)});
        } else {
          tally.Count({.arrived = 0x1F216000u, .to = to, .subject = subject});
        }
      }
      const auto receivers = AsMap(tally.receivers().Entries());
      const auto subjects = AsMap(tally.subjects().Entries());
      for (size_t length = 0; length <= kSubjectBytes; ++length) {
        SCOPED_TRACE(length);
        const std::string text = field(length, length);
        EXPECT_EQ(subjects.at(text), 1u);
        if (length < kReceiverBytes) {
          EXPECT_EQ(receivers.at(text), 1u);
        }
      }
      EXPECT_EQ(receivers.at(field(kReceiverBytes, kReceiverBytes)), kSubjectBytes - kReceiverBytes + 1);
      EXPECT_EQ(receivers.size(), kReceiverBytes + 1);
      EXPECT_EQ(subjects.size(), kSubjectBytes + 1);
    }
  }
}

}  // namespace
}  // namespace vuno::scan

namespace vuno::scan {
namespace {

// The areas' writers and the lines follow the rules the writer list counts by: the
// first-byte rule of the board's character set, and with MergeNameCase one entry for
// the spellings of one name, under the spelling with the most messages.
TEST(ExtraTally, AreaWritersFollowTheFirstByteRuleAndMergeSpellings) {
  const NameCase name_case(Charset::kCp866);
  for (const bool merge : {false, true}) {
    SCOPED_TRACE(merge ? "merged" : "as spelt");
    ExtraTally extra(nullptr, [](std::string_view name) { return name == "Hidden"; });
    WriterList list;
    list.UseFirstByteRule(FirstByteRule(Charset::kCp866));
    extra.UseFirstByteRule(FirstByteRule(Charset::kCp866));
    if (merge) extra.UseNameCase(&name_case);
    extra.UseWriterList(&list);
    extra.AreaBegun("a.SQD");
    TextFacts facts;
    facts.lines = 2;
    facts.quoted = 1;
    const auto count = [&](std::string_view from, int times) {
      for (int i = 0; i < times; ++i) {
        const uint64_t writer = list.TallyFromName(from);
        extra.Count({.arrived = 0, .to = "All", .subject = "Hi", .from = from, .text = &facts, .writer = writer});
      }
    };
    count("anna", 2);
    count("Anna", 3);
    count("\x88\xA2\xA0\xAD", 1);  // a Cyrillic name in CP866
    count("Hidden", 9);
    extra.AreaEnded(15, false);
    ASSERT_EQ(extra.areas().size(), 1u);
    std::vector<std::pair<std::string, uint64_t>> writers;
    for (const AreaWriter& w : extra.areas()[0].writers) writers.emplace_back(w.name, w.messages);
    if (merge) {
      EXPECT_EQ(writers, (std::vector<std::pair<std::string, uint64_t>>{{"Anna", 5}, {"\x88\xA2\xA0\xAD", 1}}));
    } else {
      EXPECT_EQ(writers, (std::vector<std::pair<std::string, uint64_t>>{{"Anna", 3}, {"anna", 2}, {"\x88\xA2\xA0\xAD", 1}}));
    }
    EXPECT_EQ(extra.LinesOf("anna").lines, 4u);  // the lines stay under each spelling
    EXPECT_EQ(extra.LinesOf("\x88\xA2\xA0\xAD").lines, 2u);
    EXPECT_EQ(extra.LinesOf(kNoName).lines, 0u);
  }
}

// Counting goes on after a look has finished the tally (a look finishes it, as at the
// scan's end): the writers' lines keep adding up, and the area counted on starts its
// writers anew instead of counting into the places of the ended round.
// The messages of a writer, tallied in `writers` and counted in `extra`.
void CountFrom(WriterList& writers, ExtraTally& extra, std::string_view from, const TextFacts& facts, int times = 1) {
  for (int i = 0; i < times; ++i) {
    const uint64_t writer = writers.TallyFromName(from);
    extra.Count({.arrived = 0, .to = "All", .subject = "Hi", .from = from, .text = &facts, .writer = writer});
  }
}

TEST(ExtraTally, CountingOnAfterALook) {
  ExtraTally extra;
  WriterList writers;
  extra.UseWriterList(&writers);
  extra.AreaBegun("area.SQD");
  TextFacts facts;
  facts.lines = 2;
  for (const char* from : {"anna", "bert", "anna"}) CountFrom(writers, extra, from, facts);
  EXPECT_EQ(extra.LinesOf("anna").lines, 4u);
  for (const char* from : {"bert", "carl", "bert"}) CountFrom(writers, extra, from, facts);
  EXPECT_EQ(extra.LinesOf("bert").lines, 6u);
  EXPECT_EQ(extra.LinesOf("carl").lines, 2u);
  ASSERT_EQ(extra.areas().size(), 1u);
  EXPECT_EQ(extra.areas()[0].newer, 6u);
  ASSERT_EQ(extra.areas()[0].writers.size(), 2u);
  EXPECT_EQ(extra.areas()[0].writers[0].name, "bert");
  EXPECT_EQ(extra.areas()[0].writers[0].messages, 2u);
}

// With MergeNameCase a writer is shown in every area's list under the spelling of the
// whole board, as in the ranking, and equal counts go by that spelling: as "Abe",
// area b's "aBE" comes before "Anna Berg" and "Bea", which loses the last place.
TEST(ExtraTally, AreaWritersAreShownUnderTheBoardsSpelling) {
  const NameCase name_case(Charset::kCp437);
  ExtraTally extra(nullptr, [](std::string_view) { return false; });
  WriterList list;
  extra.UseNameCase(&name_case);
  extra.UseWriterList(&list);
  TextFacts facts;
  const auto count = [&](std::string_view from, int times) { CountFrom(list, extra, from, facts, times); };
  extra.AreaBegun("a.SQD");
  count("Anna Berg", 3);
  count("Abe", 2);
  extra.AreaEnded(5, false);
  extra.AreaBegun("b.SQD");
  count("ANNA BERG", 1);
  for (const char* other : {"Carl", "Dora", "Emil"}) count(other, 3);
  count("Bea", 1);
  count("aBE", 1);
  extra.AreaEnded(12, false);
  ASSERT_EQ(extra.areas().size(), 2u);
  std::vector<std::pair<std::string, uint64_t>> b;
  for (const AreaWriter& w : extra.areas()[1].writers) b.emplace_back(w.name, w.messages);
  EXPECT_EQ(b, (std::vector<std::pair<std::string, uint64_t>>{
                   {"Carl", 3}, {"Dora", 3}, {"Emil", 3}, {"Abe", 1}, {"Anna Berg", 1}}));
  EXPECT_EQ(extra.areas()[0].writers[0].name, "Anna Berg");
}

// An area with more writers than the counting looks ahead, in several areas: every
// writer's lines land under its own name once, whichever area they came from.
TEST(ExtraTally, LinesOfManyWritersOverSeveralAreas) {
  for (const bool late : {false, true}) {
    SCOPED_TRACE(late ? "late" : "in place");
    ExtraTally extra(late ? std::make_unique<LateJobs>() : nullptr);
    WriterList writers;
    extra.UseWriterList(&writers);
    constexpr int kWriters = 300;
    for (int area = 0; area < 3; ++area) {
      extra.AreaBegun("area" + std::to_string(area) + ".SQD");
      for (int w = 0; w < kWriters; ++w) {
        TextFacts facts;
        facts.lines = static_cast<uint32_t>(w + 1);
        facts.quoted = static_cast<uint32_t>(w % 7);
        CountFrom(writers, extra, "Writer " + std::to_string(w), facts);
      }
      extra.AreaEnded(kWriters, false);
    }
    extra.Finish();
    EXPECT_EQ(extra.lines().size(), static_cast<size_t>(kWriters));
    for (int w = 0; w < kWriters; ++w) {
      SCOPED_TRACE(w);
      const WriterLines counts = extra.LinesOf("Writer " + std::to_string(w));
      EXPECT_EQ(counts.lines, 3u * static_cast<uint64_t>(w + 1));
      EXPECT_EQ(counts.quoted, 3u * static_cast<uint64_t>(w % 7));
    }
    ASSERT_EQ(extra.areas().size(), 3u);
    EXPECT_EQ(extra.areas()[2].writers.size(), kAreaWriters);
  }
}

// A writer's messages in a row are settled as one run, which may go on past the end of
// a batch into the next one; a tally whose message the walk did not hand over (a
// damaged one) takes a ticket of its own. Each message's lines still land with its
// writer, and in its area.
TEST(ExtraTally, WritersAreKnownByTheirTicketsAcrossBatches) {
  for (const bool late : {false, true}) {
    SCOPED_TRACE(late ? "late" : "in place");
    ExtraTally extra(late ? std::make_unique<LateJobs>() : nullptr);
    WriterList writers;
    extra.UseWriterList(&writers);
    TextFacts one;
    one.lines = 1;
    TextFacts ten;
    ten.lines = 10;
    extra.AreaBegun("a.SQD");
    CountFrom(writers, extra, "anna", one, 500);  // more than a batch of either size holds
    CountFrom(writers, extra, "bert", ten);
    (void)writers.TallyFromName("carl");  // not handed over
    CountFrom(writers, extra, "anna", ten);
    extra.AreaEnded(502, false);
    extra.AreaBegun("b.SQD");
    CountFrom(writers, extra, "dora", one, 7000);
    CountFrom(writers, extra, "bert", one);
    extra.AreaEnded(7001, false);
    extra.ScanEnded();
    EXPECT_EQ(extra.LinesOf("anna").lines, 510u);
    EXPECT_EQ(extra.LinesOf("bert").lines, 11u);
    EXPECT_EQ(extra.LinesOf("carl").lines, 0u);
    EXPECT_EQ(extra.LinesOf("dora").lines, 7000u);
    ASSERT_EQ(extra.areas().size(), 2u);
    std::vector<std::pair<std::string, uint64_t>> first;
    for (const AreaWriter& w : extra.areas()[0].writers) first.emplace_back(w.name, w.messages);
    EXPECT_EQ(first, (std::vector<std::pair<std::string, uint64_t>>{{"anna", 501}, {"bert", 1}}));
    std::vector<std::pair<std::string, uint64_t>> second;
    for (const AreaWriter& w : extra.areas()[1].writers) second.emplace_back(w.name, w.messages);
    EXPECT_EQ(second, (std::vector<std::pair<std::string, uint64_t>>{{"dora", 7000}, {"bert", 1}}));
  }
}

}  // namespace
}  // namespace vuno::scan
