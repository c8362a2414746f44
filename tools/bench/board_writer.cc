// Areas are written on several threads. Everything random is drawn from
// streams keyed by the seed and the area number, never shared between threads,
// so the bytes do not depend on the number of threads or their timing.

#include "tools/bench/board_writer.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "tools/bench/bench_random.h"
#include "tools/bench/board_clock.h"
#include "tools/bench/board_files.h"
#include "tools/bench/jam_base_writer.h"
#include "tools/bench/msg_area_writer.h"
#include "tools/bench/squish_base_writer.h"
#include "tools/bench/writer_names.h"

namespace vuno::bench {
namespace {

// Makes a whole board from a shape. WriteBoard checks the shape, draws what the areas share into a
// BoardPlan and starts threads that take area numbers from a counter; WriteArea picks the format
// and WriteAreaAs feeds that format's writer one message at a time. The plan is complete before
// the first thread starts and is only read afterwards. Totals and the first error are gathered
// under a mutex, while marks of newer writers go into one table per thread. After the join these
// tables are merged and the small files written, so the description gets the final totals.
constexpr uint32_t kAttrRead = 0x0004;
constexpr uint32_t kAttrSent = 0x0008;
constexpr uint32_t kAttrLocal = 0x0100;
constexpr uint32_t kAttrScanned = 0x00010000;

constexpr std::string_view kTail = "---\r * Origin: vuno benchmark board (2:240/1234)\r";

constexpr const char* kWords[] = {
    "the",    "message", "area",   "echo",   "mail",   "node",   "point", "board",  "sysop",
    "modem",  "baud",    "packet", "tosser", "net",    "zone",   "file",  "request", "and",
    "of",     "to",      "in",     "is",     "it",     "that",   "was",   "for",    "on",
    "are",    "with",    "as",     "I",      "his",    "they",   "be",    "at",     "one",
    "have",   "this",    "from",   "or",     "had",    "by",     "not",   "word",   "but",
    "what",   "some",    "we",     "can",    "out",    "other",  "were",  "all",    "there",
    "when",   "up",      "use",    "your",   "how",    "said",   "an",    "each",   "she"};

// Words in lines of about 70 columns ending in CR, as FidoNet texts are stored.
std::string MakeTextPool(size_t size, BenchRandom& random) {
  std::string pool;
  // The loop tests the size before it appends, so the pool may pass `size` by a word and its
  // separator; the spare bytes avoid a reallocation for that.
  pool.reserve(size + 80);
  size_t column = 0;
  while (pool.size() < size) {
    const std::string_view word = kWords[random.Below(std::size(kWords))];
    // The + 1 counts the blank before the word. At column 65 a six-letter word would need 72, so
    // it starts a new line and gets no blank.
    if (column + word.size() + 1 > 70) {
      pool += '\r';
      column = 0;
    } else if (column > 0) {
      pool += ' ';
      ++column;
    }
    pool += word;
    column += word.size();
  }
  return pool;
}

struct BoardPlan {
  // Borrowed from the caller of WriteBoard, which joins its threads before it returns.
  const BoardShape* shape;
  std::string folder;
  std::vector<std::string> writer_names;
  // Message i of an area is at area * messages + i.
  std::vector<uint32_t> writer_of_message;  // over the whole board, area by area
  std::string text_pool;
  uint32_t last_run_order;
  BoardSeconds first_arrival;
  BoardSeconds span_seconds;
};

std::string AreaPath(const std::string& folder, int area) {
  char name[32];
  // CheckShape allows at most 9999 areas, so numbers end at 9998 and keep four digits.
  std::snprintf(name, sizeof name, "/areas/AREA%04d", area);
  return folder + name;
}

struct AreaOutcome {
  std::string error;
  int64_t newer = 0;
  int64_t data_bytes = 0;
};

// Squish sizes are read from the file on disk, so this overload is right only after Finish. The
// argument type selects the overload at compile time.
int64_t DataBytes(const SquishBaseWriter&, const std::string& path) {
  return static_cast<int64_t>(std::filesystem::file_size(path + ".SQD"));
}
int64_t DataBytes(const JamBaseWriter& base, const std::string&) { return base.DataBytes(); }
int64_t DataBytes(const MsgAreaWriter& area, const std::string&) { return area.DataBytes(); }

enum class AreaKind { kSquish, kJam, kMsg };

// "mixed" gives Squish, JAM, Squish, JAM; "three" repeats in steps of three, so area 4 is JAM and
// area 5 *.MSG. A word not listed here would end as Squish, but CheckShape has refused it before.
AreaKind KindOfArea(const BoardShape& shape, int area) {
  if (shape.format == "jam" || (shape.format == "mixed" && area % 2 == 1)) return AreaKind::kJam;
  if (shape.format == "msg") return AreaKind::kMsg;
  if (shape.format == "three") return area % 3 == 0 ? AreaKind::kSquish : area % 3 == 1 ? AreaKind::kJam : AreaKind::kMsg;
  return AreaKind::kSquish;
}

// Place in the chain of each message as it lies in the file: a shuffle drawn from
// its own stream, so that the other draws stay those of an unshuffled board.
std::vector<uint32_t> ShuffledChain(const BoardShape& shape, int area) {
  std::vector<uint32_t> rank(static_cast<size_t>(shape.messages));
  for (size_t i = 0; i < rank.size(); ++i) rank[i] = static_cast<uint32_t>(i);
  // The stream numbers must stay apart: 1 to 4 serve the whole board, 1000 + area the messages,
  // and 2000000 + area this shuffle. With at most 9999 areas the ranges do not meet.
  BenchRandom random(shape.seed, 2000000 + static_cast<uint64_t>(area));
  // Swaps each place, from the last down, with a random one at or before it. The result is a
  // permutation, so each rank occurs once; with no message or one the loop does not run.
  for (size_t i = rank.size(); i > 1; --i) std::swap(rank[i - 1], rank[random.Below(i)]);
  return rank;
}

// Only Squish chains are shuffled; a JAM base keeps its messages in index order.
template <typename Writer>
Writer MakeBaseWriter(const std::string& path, int64_t messages, std::vector<uint32_t> chain_rank) {
  // A plain if would need both constructor calls to compile for each Writer; this keeps only the
  // branch that applies.
  if constexpr (std::is_same_v<Writer, SquishBaseWriter>) {
    return Writer(path, messages, std::move(chain_rank));
  } else {
    return Writer(path, messages);
  }
}

// The same messages whichever format the area is written in.
template <typename Writer>
AreaOutcome WriteAreaAs(const BoardPlan& plan, int area, std::vector<char>& writer_is_newer) {
  const BoardShape& shape = *plan.shape;
  BenchRandom random(shape.seed, 1000 + static_cast<uint64_t>(area));
  AreaOutcome outcome;
  std::vector<uint32_t> chain_rank;
  if (shape.shuffled_chain && std::is_same_v<Writer, SquishBaseWriter>) chain_rank = ShuffledChain(shape, area);
  // chain_rank is passed as a copy because the loop below still needs it. Empty means that the
  // chain follows file order.
  Writer base = MakeBaseWriter<Writer>(AreaPath(plan.folder, area), shape.messages, chain_rank);
  if (!base.ok()) return {base.error()};

  const int writers = static_cast<int>(plan.writer_names.size());
  const size_t text_size = static_cast<size_t>(shape.text_bytes);
  // The tail is 49 bytes long, so texts of 98 bytes or more end with it and keep at least half
  // their size for words. Shorter texts are words only.
  const bool with_tail = text_size >= 2 * kTail.size();
  std::string text;
  std::string subject;
  std::string control;
  const BoardSeconds first_dos = ToBoardSeconds({kFirstDosYear, 1, 1, 0, 0, 0});
  for (int i = 0; i < shape.messages; ++i) {
    // Widening the area number first keeps the product out of int range trouble on boards with
    // billions of messages.
    const uint32_t writer =
        plan.writer_of_message[static_cast<size_t>(area) * shape.messages + i];
    const std::string& from = plan.writer_names[writer];

    // Arrivals ascend along the chain, as a tosser appends them.
    const int rank = chain_rank.empty() ? i : static_cast<int>(chain_rank[static_cast<size_t>(i)]);
    // Each rank has its own slot of the span, and Unit picks a point within it: rank 3 of 10 with
    // 0.5 lies at 0.35. This makes arrivals ascend by rank rather than by place in the file.
    const double place = (rank + random.Unit()) / shape.messages;
    // Even seconds: the stored form keeps two-second steps, and the date text
    // then says the same as the stamp.
    const BoardSeconds arrival =
        (plan.first_arrival + static_cast<BoardSeconds>(place * plan.span_seconds)) & ~1;
    const BoardMoment arrived = ToBoardMoment(arrival);
    // A message is written up to three days before it arrives. The lower limit keeps the year from
    // falling below 1980, which the date word cannot hold.
    const BoardMoment written = ToBoardMoment(
        std::max(first_dos, arrival - static_cast<BoardSeconds>(random.Below(3 * 86400) & ~1)));

    // Compares the packed forms, not seconds, so that the result matches what the stored stamps
    // say. A last run at 12:00:01 packs like 12:00:00, and an arrival at 12:00:00 is then not
    // newer.
    const bool newer = PackedOrder(arrived) > plan.last_run_order;
    if (newer) {
      ++outcome.newer;
      writer_is_newer[writer] = 1;
    }

    BaseMessage message;
    message.from = from;
    // Drawn even when the message goes to All, so the number of draws does not depend on the name
    // or on the outcome of the next one.
    const std::string& addressee = plan.writer_names[random.Below(writers)];
    message.to = (random.Below(5) == 0 && addressee.size() < 36) ? std::string_view(addressee)
                                                                  : std::string_view("All");
    subject = "Re: thread " + std::to_string(random.Below(500)) + " of area " +
              std::to_string(area);
    message.subject = subject;
    // Only messages that are not newer than the last run count as sent and scanned. The read and
    // local marks are drawn regardless of age, for about one in ten and one in twenty.
    message.attr = (newer ? 0 : kAttrSent | kAttrScanned) |
                   (random.Below(10) == 0 ? kAttrRead : 0) |
                   (random.Below(20) == 0 ? kAttrLocal : 0);
    message.orig[0] = 2;
    message.orig[1] = 240;
    // Keeps node numbers at 1000 to 9999, four digits; writer 9000 gets 1000 again.
    message.orig[2] = static_cast<uint16_t>(1000 + writer % 9000);
    const auto written_stamp = DosStamp(written);
    const auto arrived_stamp = DosStamp(arrived);
    std::copy(written_stamp.begin(), written_stamp.end(), message.written);
    std::copy(arrived_stamp.begin(), arrived_stamp.end(), message.arrived);
    const std::string date_text = DateText(written);
    message.date_text = date_text;

    char kludges[96];
    std::snprintf(kludges, sizeof kludges, "\x01MSGID: 2:240/%u %08llx\x01PID: vuno-bench 1",
                  static_cast<unsigned>(message.orig[2]),
                  static_cast<unsigned long long>(random.Next() & 0xFFFFFFFFu));
    control = kludges;
    message.control = control;

    const size_t body = with_tail ? text_size - kTail.size() : text_size;
    // The pool is at least twice as long as the text, so a slice of `body` bytes fits; the + 1
    // lets it end exactly at the pool's end.
    text.assign(plan.text_pool, random.Below(plan.text_pool.size() - body + 1), body);
    if (with_tail) text += kTail;
    message.text = text;

    base.Add(message);
    if (!base.ok()) break;
  }
  if (!base.Finish()) return {base.error()};
  // Must come after Finish, since the Squish overload looks at the finished file.
  outcome.data_bytes = DataBytes(base, AreaPath(plan.folder, area));
  return outcome;
}

AreaOutcome WriteArea(const BoardPlan& plan, int area, std::vector<char>& writer_is_newer) {
  switch (KindOfArea(*plan.shape, area)) {
    case AreaKind::kJam: return WriteAreaAs<JamBaseWriter>(plan, area, writer_is_newer);
    case AreaKind::kMsg: return WriteAreaAs<MsgAreaWriter>(plan, area, writer_is_newer);
    case AreaKind::kSquish: break;
  }
  return WriteAreaAs<SquishBaseWriter>(plan, area, writer_is_newer);
}

}  // namespace

std::string CheckShape(const BoardShape& s) {
  // Computed in 64 bits before the limits are tested, so even extreme int values cannot overflow
  // it.
  const int64_t total = int64_t{s.areas} * s.messages;
  if (s.areas < 1 || s.areas > 9999) return "--areas must be 1 to 9999";
  if (s.messages < 0 || s.messages > 1000000) return "--messages must be 0 to 1000000";
  if (s.writers < 1) return "--writers must be at least 1";
  // A board without messages is exempt, as no number of writers from 1 up could meet the limit
  // there.
  if (total > 0 && s.writers > total) return "--writers must not exceed areas x messages";
  if (s.text_bytes < 0) return "--text-bytes must not be negative";
  if (s.users < 0) return "--users must not be negative";
  if (s.user_overlap_percent < 0 || s.user_overlap_percent > 100) return "--user-overlap: 0 to 100";
  if (s.older_percent < 0 || s.older_percent > 100) return "--older must be 0 to 100";
  if (s.span_days < 1) return "--span-days must be at least 1";
  if (s.zipf_exponent < 0) return "--zipf must not be negative";
  if (s.format != "squish" && s.format != "jam" && s.format != "mixed" && s.format != "msg" && s.format != "three") {
    return "--format must be squish, jam, mixed, msg or three";
  }
  if ((s.format == "msg" || s.format == "three") && s.messages > 65534) {
    return "--messages: a *.MSG area holds at most 65534 besides its mark";
  }
  const BoardMoment& m = s.last_run;
  if (m.month < 1 || m.month > 12 || m.day < 1 || m.day > 31 || m.hour < 0 || m.hour > 23 ||
      m.minute < 0 || m.minute > 59 || m.second < 0 || m.second > 59) {
    return "--last-run is not a valid date and time";
  }
  const BoardSeconds last = ToBoardSeconds(m);
  const BoardSeconds span = int64_t{s.span_days} * 86400;
  // Multiplies before dividing to keep whole seconds. By default 20 percent of 1825 days puts the
  // first arrival 365 days before the last run and the end of the span 1460 days after it.
  const BoardSeconds first = last - span * s.older_percent / 100;
  if (ToBoardMoment(first).year < kFirstDosYear || ToBoardMoment(first + span).year > kLastDosYear) {
    return "arrival dates would leave the years 1980 to 2107";
  }
  // A double, so the product below cannot overflow. With 1024 text bytes a message counts as 1338
  // bytes and a million of them pass; with 4096 it is 4410, and a million are refused.
  const double frame = 28.0 + 238 + 48 + s.text_bytes;
  if (256 + frame * s.messages > 4.0e9) return "an area would pass 4 GiB";
  return {};
}

BoardResult WriteBoard(const BoardShape& shape, const std::string& folder_arg) {
  BoardResult result;
  result.error = CheckShape(shape);
  if (!result.error.empty()) return result;

  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::absolute(folder_arg, ec).lexically_normal();
  std::filesystem::create_directories(folder / "areas", ec);
  if (ec) {
    result.error = "cannot create " + (folder / "areas").string() + ": " + ec.message();
    return result;
  }
  BoardPlan plan;
  plan.shape = &shape;
  plan.folder = folder.string();
  while (plan.folder.size() > 1 && plan.folder.back() == '/') plan.folder.pop_back();
  if (plan.folder.find(' ') != std::string::npos) {
    result.error = "the board folder must not contain a blank: vuno.cfg drops blanks from paths";
    return result;
  }

  // Each kind of data has its own stream, so a change in the number of draws for names leaves the
  // sequence, the users and the text as they were.
  BenchRandom name_random(shape.seed, 1);
  BenchRandom sequence_random(shape.seed, 2);
  BenchRandom user_random(shape.seed, 3);
  BenchRandom text_random(shape.seed, 4);
  const int64_t total = int64_t{shape.areas} * shape.messages;
  plan.writer_names = MakeWriterNames(shape.writers, name_random);
  if (total > 0) {
    plan.writer_of_message =
        MakeWriterSequence(total, shape.writers, shape.zipf_exponent, sequence_random);
  }
  const std::vector<std::string> users =
      MakeUserNames(shape.users, shape.user_overlap_percent, plan.writer_names, user_random);
  // At least 256 KiB, so that messages of ordinary size start at many different places.
  plan.text_pool = MakeTextPool(std::max<size_t>(size_t{256} << 10, 2 * size_t(shape.text_bytes)),
                                text_random);
  plan.last_run_order = PackedOrder(shape.last_run);
  plan.span_seconds = int64_t{shape.span_days} * 86400;
  // The same formula as in CheckShape, whose test of the years holds only while the two agree.
  plan.first_arrival =
      ToBoardSeconds(shape.last_run) - plan.span_seconds * shape.older_percent / 100;

  // Never more threads than areas. hardware_concurrency may return 0 when the number is unknown,
  // which counts as one core.
  const int jobs = std::max(1, std::min(shape.areas, shape.jobs > 0
                                                        ? shape.jobs
                                                        : static_cast<int>(std::max(
                                                              1u, std::thread::hardware_concurrency()))));
  std::atomic<int> next_area{0};
  std::mutex mutex;
  // One table per thread, so WriteAreaAs can mark writers without a lock.
  std::vector<std::vector<char>> newer_writers(jobs, std::vector<char>(shape.writers, 0));
  std::vector<std::thread> threads;
  for (int j = 0; j < jobs; ++j) {
    // The loop variable is captured by value because it changes while the threads run; the rest is
    // captured by reference and lives past the join.
    threads.emplace_back([&, j] {
      for (int area; (area = next_area.fetch_add(1)) < shape.areas;) {
        const AreaOutcome outcome = WriteArea(plan, area, newer_writers[j]);
        // Taken only after the area is written, so the long work runs in parallel. Sums do not
        // depend on the order in which areas finish.
        std::lock_guard<std::mutex> lock(mutex);
        if (!outcome.error.empty()) {
          if (result.error.empty()) result.error = outcome.error;
          // Moves the counter to the end so that no thread takes a new area; those already being
          // written are completed.
          next_area = shape.areas;
        }
        result.totals.newer += outcome.newer;
        result.totals.data_bytes += outcome.data_bytes;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // After a failed area the small files are not written.
  if (!result.error.empty()) return result;

  result.totals.messages = total;
  // Several names can be tallied as one, such as those counted as nameless, so the set counts
  // tallied names and not name numbers.
  std::set<std::string> tallied;
  for (int k = 0; k < shape.writers; ++k) {
    for (int j = 0; j < jobs; ++j) {
      if (newer_writers[j][k]) {
        tallied.insert(TalliedName(plan.writer_names[k]));
        break;
      }
    }
  }
  result.totals.newer_writers = static_cast<int64_t>(tallied.size());

  std::vector<std::string> areas;
  for (int a = 0; a < shape.areas; ++a) areas.push_back(AreaPath(plan.folder, a));
  const std::string f = plan.folder + "/";
  // Stops at the first failure. The description comes last, so it is written only after the other
  // files have succeeded.
  if (!WriteUserFile(f + "user.bbs", users) ||
      !WriteConfiguration(f + "vuno.cfg", plan.folder, shape) ||
      !WriteAreaList(f + "liste.lst", areas) || !WriteBulletinFrame(plan.folder) ||
      !WriteDescription(f + "board.txt", shape, result.totals)) {
    result.error = "cannot write the small files in " + plan.folder;
  }
  return result;
}

}  // namespace vuno::bench
