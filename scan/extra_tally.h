
// ExtraTally: the figures that only the HTML and JSON reports show, gathered by the
// scan when one of them is asked for: every area of the list, and for the newer
// messages their hour and weekday of arrival, receivers and subjects, and what their
// texts tell (written and quoted lines per writer, programs, nets), with the busiest
// writers of each area. (Their text
// bytes are summed per writer by WriterList::Tally, in the cache line the writer's
// count already takes.) Any walk feeds it the same way, whatever the base format.
// Filled by the scan on the main thread, read-only once Finish has returned. The
// receivers, subjects, writers and text facts are counted by jobs of a queue: beside
// the walk where the program has threads, so that the walk only copies the fields.
// The walk reads the texts itself: their bytes lie in the map of the file it walks,
// which only that thread may touch.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/first_byte_rule.h"
#include "common/job_queue.h"
#include "common/name_case.h"
#include "common/packed_stamp.h"
#include "scan/message_text.h"
#include "scan/text_tally.h"
#include "scan/writer_list.h"

namespace vuno::scan {

inline constexpr size_t kReceiverBytes = 36;
inline constexpr size_t kSubjectBytes = 72;
inline constexpr size_t kFromBytes = 36;
inline constexpr size_t kAreaWriters = 5;

enum class AreaFormat { kNone, kSquish, kJam, kMsg };
enum class AreaStatus { kOk, kMissing, kDamaged };

// A writer with its newer messages, in one area.
struct AreaWriter {
  std::string name;  // as tallied
  uint64_t messages = 0;
};

struct AreaFigures {
  std::string path;      // as printed, or the data-file path that failed to open
  AreaFormat format = AreaFormat::kNone;
  AreaStatus status = AreaStatus::kOk;
  int64_t messages = 0;  // the count the scan printed for it
  uint64_t newer = 0;    // messages counted as newer than the last run
  // The kAreaWriters writers with the most newer messages here, hidden ones left out;
  // equal counts by the bytes of the name.
  std::vector<AreaWriter> writers{};
};

// The written and the quoted lines of one writer's newer messages (and, in one area,
// the messages).
struct LineCounts {
  uint64_t messages = 0;
  uint64_t lines = 0;
  uint64_t quoted = 0;
  LineCounts& operator+=(const LineCounts& other) {
    messages += other.messages;
    lines += other.lines;
    quoted += other.quoted;
    return *this;
  }
};

// A writer's written and quoted lines over the board, with the place of its count
// among the writers of the area counted now, so that one lookup per message serves
// both.
struct WriterLines {
  uint64_t lines = 0;
  uint64_t quoted = 0;
  uint32_t area = 0;  // the round of the area counting the place below is in (0: none)
  uint32_t in_area = 0;
};

// One message newer than the last run, as a walk hands it over. The texts are the
// header fields as stored; the tally cuts them at their first NUL.
struct NewerMessage {
  PackedStamp arrived;
  std::string_view to;
  std::string_view subject;
  std::string_view from{};           // the writer's name field as stored
  const TextFacts* text = nullptr;   // null when the text could not be read
  uint64_t writer = 0;               // the ticket of the tally of its writer
};

class ExtraTally {
 public:
  // Without a queue every job runs in place. `hidden` tells the names left out of the
  // areas' writers; it is asked on the counting thread.
  explicit ExtraTally(std::unique_ptr<JobQueue> jobs = nullptr,
                      std::function<bool(std::string_view)> hidden = nullptr);
  ~ExtraTally();  // waits for the jobs still counting
  ExtraTally(const ExtraTally&) = delete;
  ExtraTally& operator=(const ExtraTally&) = delete;

  // Before the scan: the rule the writers are tallied by (as the WriterList's), and
  // with MergeNameCase the keys by which an area's writers are one; it must outlive
  // the tally.
  void UseFirstByteRule(const FirstByteRule& rule) { first_byte_ = rule; }
  void UseNameCase(const NameCase* name_case) { name_case_ = name_case; }
  // The list the walks tally the writers in, before the first message: its tickets
  // tell whose each message is, so that the writers' lines are counted by their place
  // in it, not looked up by name. Asked on the scan's thread only, until ScanEnded.
  // Without it, no writer's lines and no area's writers are counted.
  void UseWriterList(WriterList* writers);

  // The scan, per entry of the area list: one that could not be opened, or one begun
  // and then ended with the count it printed.
  void AreaFailed(const std::string& data_path);
  void AreaBegun(const std::string& data_path);
  void AreaEnded(int64_t header_count, bool damaged);

  // The walks, for every newer message of the area begun last. The texts are copied,
  // so their views need not outlive the call.
  void Count(const NewerMessage& message);

  // On the scan's thread once the walks are over: the last messages go to be counted,
  // with their writers. Counting on after it is for one thread only.
  void ScanEnded();
  // Once the scan is over: waits for the counting jobs. The first look at the
  // receivers or subjects does it too, on the thread that looks.
  void Finish();

  // The areas' writers are there once the tally is finished, as the other figures.
  const std::vector<AreaFigures>& areas() const;
  // Hour 0 first; messages whose stamp names no day and time of the calendar
  // (IsCalendarStamp) are left out of these three and counted as undated.
  const std::array<uint64_t, 24>& hours() const { return hours_; }
  // Monday first.
  const std::array<uint64_t, 7>& weekdays() const { return weekdays_; }
  // Indexed by the DOS date word of the stamp: only those of calendar days are counted.
  // Days outside [first_dated(), size) counted none.
  std::span<const uint64_t> dated_days() const {
    return {dated_days_.get(), first_dated_ <= last_dated_ ? size_t{last_dated_} + 1 : 0};
  }
  uint32_t first_dated() const { return first_dated_; }
  uint64_t undated() const { return undated_; }
  const TextTally<kReceiverBytes>& receivers() const;
  const TextTally<kSubjectBytes>& subjects() const;
  // Per writer, by its place in first-met order (WriterEntry::order); writers past
  // the end have no lines.
  const std::vector<WriterLines>& lines() const;
  // The name of the writer at that place, as tallied (kNoName for a name that does not
  // count as one); empty for a writer without lines.
  std::string_view LinesName(size_t order) const;
  // The lines of the writer `name` as tallied, looked for among all: for a few looks.
  WriterLines LinesOf(std::string_view name) const;
  const TextTally<kProgramBytes>& programs() const;
  // Newer messages per net of origin, the zone in the upper 16 bits.
  const std::unordered_map<uint32_t, uint64_t>& networks() const;

 private:
  // The size of a batch. Counted in place, it is small enough to be counted while it
  // is still in the nearest caches: the texts of the messages whose records fill it
  // stream past meanwhile, and those of a 128 KiB batch (some 800 KiB on a board of
  // 1 KiB texts) pushed its first records out of a 1 MiB second-level cache before
  // they were counted. Handed to another thread, it is large: that thread then
  // wakes some eighty times on a board of 800,000 newer messages instead of hundreds:
  // every wake-up costs the walk a signal to another processor, which in a virtual
  // machine is dear (on a test machine, 128 KiB batches cost the walk some 15 ms).
  static constexpr size_t kBatchBytesInPlace = size_t{16} << 10;
  static constexpr size_t kBatchBytesHandedOver = size_t{1} << 20;
  size_t batch_bytes() const { return streaming_ ? kBatchBytesHandedOver : kBatchBytesInPlace; }
  // A record: the two fields, padded to a multiple of 16 bytes, then the writer's
  // field and the facts of the text (laid out in extra_tally.cc), likewise.
  static constexpr size_t kHeaderFieldBytes = 112;
  static constexpr size_t kMessageBytes = kHeaderFieldBytes + 96;

  // The text a table was handed last, with how often it came in a row. It is added
  // only when another text comes, while the slot of that other text, asked for then,
  // is on its way from memory; a run of the same text ("All", a thread's subject)
  // costs no hash at all. It views the batch being counted, and is added before the
  // batch goes back to the walk.
  struct PendingText {
    uint64_t hash = 0;
    uint64_t amount = 0;
    std::string_view text;
  };

  template <size_t Width>
  static void Feed(TextTally<Width>& table, PendingText& pending, std::string_view text);
  template <size_t Width>
  static void Flush(TextTally<Width>& table, PendingText& pending);
  void SubmitBatch();
  // The writers' places of the messages of the batch filled now, from their tickets.
  void PlaceWriters(std::vector<uint32_t>& orders);
  // Made when first filled, and not zeroed: a small board fills one or two of them,
  // and every byte counted has been written first.
  using Batch = std::unique_ptr<char[]>;
  static constexpr uint32_t kNoWriter = UINT32_MAX;
  void CountBatch(const char* batch, size_t used, const uint32_t* orders);
  // `order` is the record's writer's place in first-met order.
  void CountText(const char* record, uint32_t order);
  std::string_view NameOf(const char* record) const;
  void PutFacts(char* at, const char* facts) const;
  void EndArea();
  void MergeSpellings(std::vector<std::pair<std::string_view, LineCounts>>& entries) const;
  void ShowBoardSpellings();

  std::vector<AreaFigures> areas_;
  std::array<uint64_t, 24> hours_{};
  std::array<uint64_t, 7> weekdays_{};
  // Zeroed by the system as it is first touched: a board's messages fall on a few
  // years of the 128 a date word can name, and the pages of the others are never
  // touched (as a zeroed vector's all were).
  struct Free {
    void operator()(uint64_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint64_t[], Free> dated_days_;
  uint32_t first_dated_ = UINT32_MAX;
  uint32_t last_dated_ = 0;
  uint64_t undated_ = 0;
  uint32_t last_date_ = 0;  // most messages in a row arrive on one day
  int last_weekday_ = -1;

  // The batches: one being filled by the walk, the others counted or free. Enough of
  // them that the one filled next is free whenever SubmitBatch has returned.
  std::vector<Batch> batches_;
  // Per batch: the writers' tickets of its messages while it is filled, then their
  // places, which the counting reads.
  std::vector<std::vector<uint32_t>> batch_orders_;
  std::vector<uint64_t> tickets_;
  WriterList* writers_ = nullptr;
  std::vector<WriterList::SettledRun> runs_;  // settled, not yet used up
  size_t filling_ = 0;
  size_t filled_ = 0;  // bytes
  bool streaming_ = false;  // records written past the caches, for another thread
  bool settled_ = true;
  std::unique_ptr<JobQueue> jobs_;

  // Touched by the counting jobs only, one at a time, until Finish. In cache lines of
  // their own (two, as the processor fetches them in pairs): sharing one with what
  // the walk writes at every message would make the two threads take the line from
  // each other at every message, and cost the walk more than the counting it hands off.
  struct alignas(128) Counting {
    TextTally<kReceiverBytes> receivers;
    TextTally<kSubjectBytes> subjects;
    PendingText pending_receiver;
    PendingText pending_subject;
    // By the writers' places in first-met order, with the names at those places one
    // after the other.
    std::vector<WriterLines> lines;
    std::vector<uint32_t> name_at;
    std::vector<uint8_t> name_length;
    std::vector<char> names;
    TextTally<kProgramBytes> programs;
    PendingText pending_program;
    std::unordered_map<uint32_t, uint64_t> networks;
    uint32_t pending_net = 0;
    uint64_t pending_net_count = 0;
    // The writers of the area counted now, with their messages there, in the order
    // met; their names one after the other, so that picking the busiest reads them
    // in one piece of memory, not from all over the board's names.
    struct AreaWriterCount {
      uint32_t name_at = 0;
      uint8_t name_length = 0;
      uint64_t messages = 0;
    };
    std::vector<AreaWriterCount> area_writers;
    std::vector<char> area_names;
    uint32_t area = UINT32_MAX;
    // Counted up each time the counting of an area begins, also of one counted on
    // after a look ended it: the writers' places of an ended round are stale.
    uint32_t area_round = 0;
    std::vector<std::pair<uint32_t, std::vector<AreaWriter>>> busiest;  // per area ended
    // Under MergeNameCase: the newer messages of each spelling, by its place, which
    // decide the spelling a writer is shown under in every area's list.
    std::vector<uint64_t> spelling_messages;
  };
  std::function<bool(std::string_view)> hidden_;
  FirstByteRule first_byte_;
  const NameCase* name_case_ = nullptr;
  Counting counting_;
};

// The subject with its leading reply marks ("Re:", "RE:", "Re^2:", "Re[3]:") and the
// blanks around them removed, so a thread counts as one subject.
std::string_view NormaliseSubject(std::string_view subject);

// The weekday of a date, 0 for Monday; -1 when there is no such day.
int Weekday(int year, int month, int day);

}  // namespace vuno::scan
