/*
 * Runs whole scans over bases built in memory and compares the order of events, the counters and
 * the number of messages tallied. Board plays the disk, and RunScan wires it to ScanAreas with a
 * stepping clock and a recording reporter. The read-ahead hints write into the same event string
 * as the reporter, so one comparison shows how announcements, openings and walks interleave.
 */
#include "scan/area_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "testing/jam_builder.h"
#include "testing/squish_builder.h"

namespace vuno::scan {
namespace {

using testing::StoredDate;

class StepClock : public Clock {
 public:
  LocalTime Now() override { return {}; }
  // Moves on by one step per call. ScanAreas asks twice, so the elapsed time is exactly one step.
  int64_t Seconds() override { return seconds_ += step_; }
  int64_t step_ = 0;
  int64_t seconds_ = 1000;
};

class RecordingReporter : public ScanReporter {
 public:
  void AreaOpened(const std::string& path) override { events += "open " + path + ";"; }
  void AreaCounted(int64_t count) override { events += "count " + std::to_string(count) + ";"; }
  void AreaDamaged(const std::string& path) override { events += "damaged " + path + ";"; }
  void AreaFailed(const std::string& path) override { events += "failed " + path + ";"; }
  std::string events;
};

struct Board {
  std::map<std::string, testing::Bytes> files;
  std::map<std::string, bool> unreadable;  // exists but cannot be opened

  DataFileOpener Opener() {
    return [this](const std::string& path, bool* not_found) -> std::unique_ptr<ByteSource> {
      *not_found = false;
      // Asked first, so a name that is also in `files` still fails to open, with *not_found false.
      if (unreadable.count(path) != 0) return nullptr;
      auto it = files.find(path);
      if (it == files.end()) {
        *not_found = true;
        return nullptr;
      }
      return std::make_unique<MemoryByteSource>(it->second);
    };
  }
};

// A Squish data file whose messages share one sender and arrived after the last_run of 0 that
// RunScan sets, so they count as newer.
testing::Bytes BaseWith(int messages) {
  testing::SquishBuilder builder;
  for (int i = 0; i < messages; ++i) {
    testing::SquishMessage m;
    m.from = "Writer";
    m.date_arrived = StoredDate(1996, 1, 1, 0, 0, 0);
    builder.Add(m);
  }
  return builder.Build().sqd;
}

struct ScanRun {
  ScanOutcome outcome;
  ScanCounters counters;
  std::string events;
  // Messages tallied for the first writer, not a number of writers; 0 when there is none.
  uint64_t writers;
};

// Writes what it is told into the reporter's events, so that the test sees when.
class RecordingHints : public ReadAheadHints {
 public:
  RecordingHints(size_t wanted, std::string& events) : wanted_(wanted), events_(events) {}
  size_t areas_wanted() const override { return wanted_; }
  void Coming(uint64_t index, std::vector<std::string> paths) override {
    events_ += "coming " + std::to_string(index);
    for (const std::string& path : paths) events_ += " " + path;
    events_ += ";";
  }
  void Walking(uint64_t index) override { events_ += "walking " + std::to_string(index) + ";"; }

 private:
  size_t wanted_;
  std::string& events_;
};

ScanRun RunScan(Board& board, std::string list, bool stop_on_error, int64_t clock_step = 0,
                int hints_wanted = -1) {
  MemoryByteSource list_bytes(std::vector<unsigned char>(list.begin(), list.end()));
  TextReader reader(list_bytes);
  StepClock clock;
  clock.step_ = clock_step;
  RecordingReporter reporter;
  WriterList writers;
  DayTally days(70);
  ScanRun run;
  // A negative hints_wanted means no read-ahead; it is raised to 0 because as a size_t it would be
  // huge. The hints keep a reference to reporter.events, so the reporter is declared before them.
  RecordingHints hints(static_cast<size_t>(std::max(hints_wanted, 0)), reporter.events);
  // modified_time stays empty, so the upper-case spelling comes first, and extra stays null, so no
  // JAM texts are opened.
  const ScanInput input{.area_list = &reader,
                        .last_run = 0,
                        .stop_on_error = stop_on_error,
                        .open_data_file = board.Opener(),
                        .clock = &clock,
                        .read_ahead = hints_wanted < 0 ? nullptr : &hints};
  run.outcome = ScanAreas(input, reporter, writers, days, run.counters);
  run.events = reporter.events;
  run.writers = writers.entries().empty() ? 0 : writers.entries()[0].msgCount;
  return run;
}

TEST(AreaScan, ReportsEveryAreaAndSumsHeaderCounts) {
  Board board;
  board.files["net.SQD"] = BaseWith(3);
  board.files["echo.sqd"] = BaseWith(2);
  testing::Bytes damaged = BaseWith(4);
  // The cut falls in the last message: the header still says 4 but three are tallied, which makes
  // 3 + 2 + 3 = 8 for the writer against a total of 9.
  damaged.resize(damaged.size() - 100);
  board.files["cut.SQD"] = damaged;
  // The blank line is an entry of its own: its base stays a line end, hence the failed path with a
  // line break before .SQD.
  const ScanRun run = RunScan(board, "net\r\n  echo\nmissing\n\ncut", false);
  EXPECT_EQ(run.outcome, ScanOutcome::kCompleted);
  EXPECT_EQ(run.events,
            "open net.SQD;count 3;open echo.sqd;count 2;failed missing.SQD;failed \n.SQD;"
            "open cut.SQD;count 4;damaged cut.SQD;");
  EXPECT_EQ(run.counters.areas_seen, 5u);
  EXPECT_EQ(run.counters.message_total, 9);
  EXPECT_EQ(run.counters.area_errors, 3u);
  EXPECT_EQ(run.writers, 8u);
  EXPECT_EQ(run.counters.duration, 1u);  // a quick scan counts as one second
}

TEST(AreaScan, JamAreasBesideSquishAreas) {
  Board board;
  board.files["net.SQD"] = BaseWith(3);
  testing::JamBuilder jam;
  for (int i = 0; i < 2; ++i) jam.Add(testing::JamEchoMessage("Writer", testing::JamDate(1996, 1, 1, 0, 0, 0)));
  jam.AddDeleted(testing::JamEchoMessage("Writer", testing::JamDate(1996, 1, 1, 0, 0, 0)));
  board.files["echo.jhr"] = jam.Build().jhr;
  testing::Bytes cut = jam.Build().jhr;
  // The last header is the deleted one, so the shortened file still gives both live messages and
  // is marked damaged.
  cut.resize(cut.size() - 10);
  board.files["cut.JHR"] = cut;
  // A file of zeros opens, so it shows as open, count 0 and damaged rather than failed.
  board.files["bad.JHR"] = testing::Bytes(1024, 0);
  const ScanRun run = RunScan(board, "net\necho\ncut\nbad\n", false);
  EXPECT_EQ(run.events,
            "open net.SQD;count 3;open echo.jhr;count 2;open cut.JHR;count 2;damaged cut.JHR;"
            "open bad.JHR;count 0;damaged bad.JHR;");
  EXPECT_EQ(run.counters.message_total, 7);
  EXPECT_EQ(run.counters.area_errors, 2u);
  EXPECT_EQ(run.writers, 7u);
}

// The lower-case file would open, but an upper-case name that exists and fails ends the search.
TEST(AreaScan, UpperCaseNameThatCannotBeOpenedIsNotRetriedInLowerCase) {
  Board board;
  board.files["area.sqd"] = BaseWith(1);
  board.unreadable["area.SQD"] = true;
  const ScanRun run = RunScan(board, "area\n", false);
  EXPECT_EQ(run.events, "failed area.SQD;");
}

TEST(AreaScan, StopOnErrorEndsAtTheFirstFailedArea) {
  Board board;
  board.files["aa.SQD"] = BaseWith(1);
  board.files["cc.SQD"] = BaseWith(1);
  const ScanRun run = RunScan(board, "aa\nbb\ncc\n", true);
  EXPECT_EQ(run.outcome, ScanOutcome::kStoppedOnError);
  EXPECT_EQ(run.events, "open aa.SQD;count 1;failed bb.SQD;");
  EXPECT_EQ(run.counters.area_errors, 1u);
}

TEST(AreaScan, ReadAheadHearsOfTheComingAreasAndChangesNothing) {
  Board board;
  board.files["aa.SQD"] = BaseWith(1);
  board.files["cc.sqd"] = BaseWith(2);
  const std::string list = "aa\nbb\n cc\ndd\n";
  const ScanRun plain = RunScan(board, list, false);
  const ScanRun hinted = RunScan(board, list, false, 0, 2);
  // With 2 wanted, three areas are announced before the first opens. bb takes index 1 although it
  // fails, so Walking goes from 0 to 2.
  EXPECT_EQ(hinted.events,
            "coming 0 aa.SQD aa.sqd aa.JHR aa.jhr;coming 1 bb.SQD bb.sqd bb.JHR bb.jhr;"
            "coming 2 cc.SQD cc.sqd cc.JHR cc.jhr;"
            "open aa.SQD;walking 0;count 1;"
            "coming 3 dd.SQD dd.sqd dd.JHR dd.jhr;failed bb.SQD;"
            "open cc.sqd;walking 2;count 2;"
            "failed dd.SQD;");
  EXPECT_EQ(hinted.counters.areas_seen, plain.counters.areas_seen);
  EXPECT_EQ(hinted.counters.message_total, plain.counters.message_total);
  EXPECT_EQ(hinted.counters.area_errors, plain.counters.area_errors);
  EXPECT_EQ(hinted.writers, plain.writers);

  // With 0 wanted an area is announced just before its own opening, so after the stop at bb
  // neither cc nor dd has been announced.
  const ScanRun stopped = RunScan(board, list, true, 0, 0);
  EXPECT_EQ(stopped.outcome, ScanOutcome::kStoppedOnError);
  EXPECT_EQ(stopped.events,
            "coming 0 aa.SQD aa.sqd aa.JHR aa.jhr;open aa.SQD;walking 0;count 1;"
            "coming 1 bb.SQD bb.sqd bb.JHR bb.jhr;failed bb.SQD;");
}

TEST(AreaScan, DurationInWholeSeconds) {
  Board board;
  // The clock reads 1007 and then 1014.
  EXPECT_EQ(RunScan(board, "", false, 7).counters.duration, 7u);
  const ScanRun empty = RunScan(board, "", false);
  EXPECT_EQ(empty.counters.areas_seen, 0u);
  EXPECT_EQ(empty.counters.message_total, 0);
}

}  // namespace
}  // namespace vuno::scan
