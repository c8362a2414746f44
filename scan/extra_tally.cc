#include "scan/extra_tally.h"

#include "common/byte_order.h"
#include "scan/squish/squish_walk.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vuno::scan {

namespace {

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

AreaFormat FormatOfPath(std::string_view path) {
  if (EndsWith(path, ".JHR") || EndsWith(path, ".jhr")) return AreaFormat::kJam;
  if (EndsWith(path, "/")) return AreaFormat::kMsg;  // a *.MSG directory
  return AreaFormat::kSquish;
}

// Puts `field` at `at` as a whole field of Width bytes: padded with zeros when it is
// shorter, as a JAM subfield may be. A Squish field, always whole, is one copy of
// constant size.
template <size_t Width>
void PutField(char* at, std::string_view field) {
  if (field.size() >= Width) {
    std::memcpy(at, field.data(), Width);
    return;
  }
  std::memset(at, 0, Width);
  if (!field.empty()) std::memcpy(at, field.data(), field.size());
}

// A Squish header holds the receiver and the subject one after the other: when the
// walk hands them over so, the record is written past the caches, in stores that
// need no line fetched first. The batch is read by another processor only after the
// walk has filled more than its caches hold, so nothing is lost, and the walk no
// longer waits for a megabyte of lines it only writes. False when the fields do not
// lie so.
bool StreamRecord(char* at, std::string_view to, std::string_view subject) {
#if defined(__SSE2__)
  static_assert(kReceiverBytes + kSubjectBytes == 108, "a record is six pieces of 16 bytes and 12 more");
  if (to.size() != kReceiverBytes || subject.size() != kSubjectBytes || to.data() + kReceiverBytes != subject.data() ||
      reinterpret_cast<uintptr_t>(at) % 16 != 0) {
    return false;
  }
  const char* from = to.data();
  auto* out = reinterpret_cast<__m128i*>(at);
  for (size_t i = 0; i < 6; ++i) _mm_stream_si128(out + i, _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * i)));
  // Bytes 96 to 107, from a load that ends with the subject, and four bytes of padding.
  _mm_stream_si128(out + 6, _mm_srli_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 92)), 4));
  return true;
#else
  (void)at;
  (void)to;
  (void)subject;
  return false;
#endif
}

// Puts `n` bytes of a record (a multiple of 16) at `at`, 16-byte aligned, past the
// caches: the record is for another thread.
void PutFactsStreamed(char* at, const char* facts, size_t n) {
#if defined(__SSE2__)
  auto* out = reinterpret_cast<__m128i*>(at);
  for (size_t i = 0; i < n / 16; ++i) {
    _mm_stream_si128(out + i, _mm_load_si128(reinterpret_cast<const __m128i*>(facts + 16 * i)));
  }
#else
  std::memcpy(at, facts, n);
#endif
}

// The length of the text in a field of Width bytes: up to its first NUL, found 16
// bytes at a time where the processor compares that many at once.
template <size_t Width>
size_t FieldLength(const char* field) {
#if defined(__SSE2__)
  static_assert(Width >= 16 && Width <= 80, "the field is looked at as at most five pieces of 16 bytes");
  const __m128i zero = _mm_setzero_si128();
  const auto zeros_at = [&](size_t at) {
    return static_cast<uint64_t>(static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(field + at)), zero))));
  };
  // Bit i stands for byte i; the last piece may overlap the one before it.
  uint64_t low = 0;
  for (size_t at = 0; at + 16 <= Width && at < 64; at += 16) low |= zeros_at(at) << at;
  if (low != 0) return static_cast<size_t>(std::countr_zero(low));
  if constexpr (Width <= 64) {
    if constexpr (Width % 16 != 0) {
      const uint64_t last = zeros_at(Width - 16);
      if (last != 0) return Width - 16 + static_cast<size_t>(std::countr_zero(last));
    }
    return Width;
  } else {
    const uint64_t high = zeros_at(Width - 16) >> (64 - (Width - 16));  // bytes 64 and on
    return high != 0 ? 64 + static_cast<size_t>(std::countr_zero(high)) : Width;
  }
#else
  return ::strnlen(field, Width);
#endif
}

// A subject's blank is the space alone, as in every other field of the board.
bool IsBlank(char c) { return c == ' '; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the reply mark at the start of `text`, or 0 when there is none. The
// marks are the four forms the readers' programs write ("Re:", "RE:", "Re^2:",
// "Re[2]:"); a subject in other letters is the writer's own text.
size_t ReplyMarkLength(std::string_view text) {
  if (text.size() < 3 || text[0] != 'R') return 0;
  if (text[1] == 'E') return text[2] == ':' ? 3 : 0;
  if (text[1] != 'e') return 0;
  size_t i = 2;
  if (text[i] == '^') {
    ++i;
    const size_t digits = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i == digits) return 0;
  } else if (text[i] == '[') {
    ++i;
    const size_t digits = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i == digits || i >= text.size() || text[i] != ']') return 0;
    ++i;
  }
  return i < text.size() && text[i] == ':' ? i + 1 : 0;
}

}  // namespace

// The facts of a text after the two header fields of a record.
namespace text_record {
constexpr size_t kFrom = 0;
constexpr size_t kArea = kFrom + kFromBytes;
constexpr size_t kLines = kArea + 4;
constexpr size_t kQuoted = kLines + 4;
constexpr size_t kNet = kQuoted + 4;
constexpr size_t kFlags = kNet + 4;
constexpr size_t kProgramLength = kFlags + 1;
constexpr size_t kProgram = kProgramLength + 1;
constexpr size_t kEnd = kProgram + kProgramBytes;
constexpr uint8_t kHasText = 1;
constexpr uint8_t kHasNet = 2;
}  // namespace text_record

void Put32(char* at, uint32_t value) { std::memcpy(at, &value, 4); }
uint32_t Get32(const char* at) {
  uint32_t value;
  std::memcpy(&value, at, 4);
  return value;
}

ExtraTally::ExtraTally(std::unique_ptr<JobQueue> jobs, std::function<bool(std::string_view)> hidden)
    : dated_days_(static_cast<uint64_t*>(std::calloc(size_t{1} << 16, sizeof(uint64_t)))),
      jobs_(std::move(jobs)),
      hidden_(std::move(hidden)) {
  if (dated_days_ == nullptr) throw std::bad_alloc();
  static_assert(text_record::kEnd <= kMessageBytes - kHeaderFieldBytes, "the text's facts fit the record");
  // One batch for each job the queue may still hold, one for the walk to fill.
  batches_.resize((jobs_ != nullptr ? jobs_->capacity() : 0) + 1);
  batch_orders_.resize(batches_.size());
  streaming_ = jobs_ != nullptr && jobs_->capacity() > 0;
}

// The jobs still counting refer to this tally.
ExtraTally::~ExtraTally() {
  if (jobs_ != nullptr) jobs_->Drain();
}

void ExtraTally::UseWriterList(WriterList* writers) {
  writers_ = writers;
  if (writers_ != nullptr) writers_->KeepSettledRuns();
}

void ExtraTally::AreaFailed(const std::string& data_path) {
  areas_.push_back({.path = data_path, .format = AreaFormat::kNone, .status = AreaStatus::kMissing});
}

void ExtraTally::AreaBegun(const std::string& data_path) {
  areas_.push_back({.path = data_path, .format = FormatOfPath(data_path)});
}

void ExtraTally::AreaEnded(int64_t header_count, bool damaged) {
  if (areas_.empty()) return;
  areas_.back().messages = header_count;
  if (damaged) areas_.back().status = AreaStatus::kDamaged;
}

void ExtraTally::Count(const NewerMessage& message) {
  if (!areas_.empty()) ++areas_.back().newer;
  const uint32_t time = message.arrived & 0xFFFF;
  const uint32_t date = message.arrived >> 16;
  const uint32_t hour = time >> 11;
  if (date != last_date_) {
    last_date_ = date;
    last_weekday_ = Weekday(static_cast<int>(date >> 9) + 1980, static_cast<int>((date >> 5) & 0x0F),
                            static_cast<int>(date & 0x1F));
  }
  // The date's check is the weekday's, made once for a run of messages of one day.
  if (last_weekday_ >= 0 && hour < 24 && ((time >> 5) & 0x3F) < 60 && (time & 0x1F) < 30) {
    ++hours_[hour];
    ++weekdays_[static_cast<size_t>(last_weekday_)];
    ++dated_days_[date];
    first_dated_ = std::min(first_dated_, date);
    last_dated_ = std::max(last_dated_, date);
  } else {
    ++undated_;
  }

  // The two fields as stored: copying them whole is a few moves of constant size,
  // while finding where their texts end is work the counting thread can do.
  Batch& filling = batches_[filling_];
  if (filling == nullptr) filling = std::make_unique_for_overwrite<char[]>(batch_bytes());
  char* at = filling.get() + filled_;
  if (!streaming_ || !StreamRecord(at, message.to, message.subject)) {
    if (streaming_ && reinterpret_cast<uintptr_t>(at) % 16 == 0) {
      // Fields that do not lie as a Squish header's (JAM's) are put together here
      // and streamed too: plain stores would fetch the record's lines into the caches,
      // and the streamed facts after them would then have to push those lines out.
      alignas(16) char fields[kHeaderFieldBytes] = {};
      PutField<kReceiverBytes>(fields, message.to);
      PutField<kSubjectBytes>(fields + kReceiverBytes, message.subject);
      PutFactsStreamed(at, fields, kHeaderFieldBytes);
    } else {
      PutField<kReceiverBytes>(at, message.to);
      PutField<kSubjectBytes>(at + kReceiverBytes, message.subject);
    }
  }
  // The writer and the text's facts are put together here and then written as one
  // piece: handed to another thread, past the caches as the fields above.
  alignas(16) char facts[kMessageBytes - kHeaderFieldBytes] = {};
  PutField<kFromBytes>(facts + text_record::kFrom, message.from);
  Put32(facts + text_record::kArea, static_cast<uint32_t>(areas_.empty() ? 0 : areas_.size() - 1));
  if (const TextFacts* text = message.text) {
    Put32(facts + text_record::kLines, text->lines);
    Put32(facts + text_record::kQuoted, text->quoted);
    const uint32_t net = text->origin ? (uint32_t{text->origin->zone} << 16) | text->origin->net : 0;
    Put32(facts + text_record::kNet, net);
    facts[text_record::kFlags] =
        static_cast<char>(text_record::kHasText | (text->origin ? text_record::kHasNet : 0));
    facts[text_record::kProgramLength] = static_cast<char>(text->program_length);
    std::memcpy(facts + text_record::kProgram, text->program, text->program_length);
  } else {
    facts[text_record::kFlags] = 0;
  }
  PutFacts(at + kHeaderFieldBytes, facts);
  if (writers_ != nullptr) tickets_.push_back(message.writer);
  filled_ += kMessageBytes;
  settled_ = false;
  if (batch_bytes() - filled_ < kMessageBytes) SubmitBatch();
}

void ExtraTally::PutFacts(char* at, const char* facts) const {
  constexpr size_t n = kMessageBytes - kHeaderFieldBytes;
  static_assert(n % 16 == 0 && kHeaderFieldBytes % 16 == 0 && kMessageBytes % 16 == 0, "records are 16-byte pieces");
  if (streaming_ && reinterpret_cast<uintptr_t>(at) % 16 == 0) {
    PutFactsStreamed(at, facts, n);
  } else {
    std::memcpy(at, facts, n);
  }
}

void ExtraTally::SubmitBatch() {
#if defined(__SSE2__)
  // Streamed stores are weakly ordered: they must be out before the batch changes hands.
  if (streaming_) _mm_sfence();
#endif
  const char* const batch = batches_[filling_].get();
  const size_t used = filled_;
  std::vector<uint32_t>& orders = batch_orders_[filling_];
  PlaceWriters(orders);
  const uint32_t* const placed = orders.data();
  filling_ = (filling_ + 1) % batches_.size();
  filled_ = 0;
  const auto job = [this, batch, used, placed] { CountBatch(batch, used, placed); };
  if (jobs_ != nullptr) {
    jobs_->Submit(job);
  } else {
    job();
  }
}

// The tickets of the batch's messages in the order of the runs the writer list
// settled: a run holds every ticket from its first to the next run's first. The last
// run may go on into the next batch, so it is kept.
void ExtraTally::PlaceWriters(std::vector<uint32_t>& orders) {
  orders.clear();
  if (writers_ == nullptr) {
    orders.assign(filled_ / kMessageBytes, kNoWriter);
    return;
  }
  writers_->Settle();
  writers_->TakeSettledRuns(runs_);
  size_t next = 0;  // the first run that begins after the ticket
  for (const uint64_t ticket : tickets_) {
    while (next < runs_.size() && runs_[next].first_ticket <= ticket) ++next;
    orders.push_back(next == 0 ? kNoWriter : runs_[next - 1].order);
  }
  tickets_.clear();
  if (next > 1) runs_.erase(runs_.begin(), runs_.begin() + static_cast<std::ptrdiff_t>(next - 1));
}

void ExtraTally::CountBatch(const char* batch, size_t used, const uint32_t* orders) {
  const char* at = batch;
  const char* const end = at + used;
  const size_t records = used / kMessageBytes;
  // The lines of the writer a few records on are asked for from memory while this one
  // is counted: a board's writers are too many for the nearest caches.
  constexpr size_t kAhead = 4;
  for (size_t i = 0; at < end; at += kMessageBytes, ++i) {
    if (i + kAhead < records && orders[i + kAhead] < counting_.lines.size()) {
      __builtin_prefetch(&counting_.lines[orders[i + kAhead]]);
    }
    const std::string_view to(at, FieldLength<kReceiverBytes>(at));
    const char* const subject_field = at + kReceiverBytes;
    const std::string_view subject(subject_field, FieldLength<kSubjectBytes>(subject_field));
    Feed(counting_.receivers, counting_.pending_receiver, to);
    Feed(counting_.subjects, counting_.pending_subject, NormaliseSubject(subject));
    CountText(at + kHeaderFieldBytes, orders[i]);
  }
  Flush(counting_.receivers, counting_.pending_receiver);
  Flush(counting_.subjects, counting_.pending_subject);
  Flush(counting_.programs, counting_.pending_program);
  if (counting_.pending_net_count != 0) {
    counting_.networks[counting_.pending_net] += counting_.pending_net_count;
    counting_.pending_net_count = 0;
  }
}

std::string_view ExtraTally::NameOf(const char* record) const {
  const char* from = record + text_record::kFrom;
  return TalliedName(std::string_view(from, FieldLength<kFromBytes>(from)), first_byte_);
}

void ExtraTally::CountText(const char* record, uint32_t order) {
  const uint32_t area = Get32(record + text_record::kArea);
  if (area != counting_.area) {
    EndArea();
    counting_.area = area;
    ++counting_.area_round;
  }
  const auto flags = static_cast<uint8_t>(record[text_record::kFlags]);
  if (order != kNoWriter) {
    // The writer's lines, at its place in the writer list, also tell where its count
    // in this area lies: no lookup by name, no table of the area's own.
    if (order >= counting_.lines.size()) {
      counting_.lines.resize(size_t{order} + 1);
      counting_.name_at.resize(size_t{order} + 1);
      counting_.name_length.resize(size_t{order} + 1);
    }
    WriterLines& writer = counting_.lines[order];
    if (writer.area != counting_.area_round) {
      const std::string_view name = NameOf(record);
      if (writer.area == 0) {
        counting_.name_at[order] = static_cast<uint32_t>(counting_.names.size());
        counting_.name_length[order] = static_cast<uint8_t>(name.size());
        counting_.names.insert(counting_.names.end(), name.begin(), name.end());
      }
      writer.area = counting_.area_round;
      writer.in_area = static_cast<uint32_t>(counting_.area_writers.size());
      counting_.area_writers.push_back({.name_at = static_cast<uint32_t>(counting_.area_names.size()),
                                        .name_length = static_cast<uint8_t>(name.size())});
      counting_.area_names.insert(counting_.area_names.end(), name.begin(), name.end());
    }
    ++counting_.area_writers[writer.in_area].messages;
    if (name_case_ != nullptr) {
      if (order >= counting_.spelling_messages.size()) counting_.spelling_messages.resize(size_t{order} + 1);
      ++counting_.spelling_messages[order];
    }
    if ((flags & text_record::kHasText) != 0) {
      writer.lines += Get32(record + text_record::kLines);
      writer.quoted += Get32(record + text_record::kQuoted);
    }
  }
  if ((flags & text_record::kHasText) == 0) return;
  // Programs and nets are few, and a run of one is common: each is added when another
  // comes, as the receivers and subjects are.
  const auto program_length = static_cast<uint8_t>(record[text_record::kProgramLength]);
  if (program_length != 0) {
    Feed(counting_.programs, counting_.pending_program, std::string_view(record + text_record::kProgram, program_length));
  }
  if ((flags & text_record::kHasNet) != 0) {
    const uint32_t net = Get32(record + text_record::kNet);
    if (counting_.pending_net_count != 0 && net != counting_.pending_net) {
      counting_.networks[counting_.pending_net] += counting_.pending_net_count;
      counting_.pending_net_count = 0;
    }
    counting_.pending_net = net;
    ++counting_.pending_net_count;
  }
}

// The busiest writers of the area counted last, kept; its list is then emptied for
// the next area.
void ExtraTally::EndArea() {
  if (counting_.area == UINT32_MAX) return;
  std::vector<std::pair<std::string_view, LineCounts>> entries;
  entries.reserve(counting_.area_writers.size());
  for (const auto& writer : counting_.area_writers) {
    entries.emplace_back(std::string_view(counting_.area_names.data() + writer.name_at, writer.name_length),
                         LineCounts{.messages = writer.messages});
  }
  if (name_case_ != nullptr) MergeSpellings(entries);
  const auto first = [](const auto& a, const auto& b) {
    if (a.second.messages != b.second.messages) return a.second.messages > b.second.messages;
    return BytesBefore(a.first, b.first);
  };
  // The first few in order; hidden names are few, so the window rarely has to widen.
  std::vector<AreaWriter> busiest;
  size_t sorted = 0;
  size_t next = 0;
  for (size_t window = std::min(entries.size(), 2 * kAreaWriters); busiest.size() < kAreaWriters;
       window = std::min(entries.size(), 4 * window)) {
    std::partial_sort(entries.begin() + static_cast<std::ptrdiff_t>(sorted),
                      entries.begin() + static_cast<std::ptrdiff_t>(window), entries.end(), first);
    sorted = window;
    for (; next < sorted && busiest.size() < kAreaWriters; ++next) {
      const auto& [name, counts] = entries[next];
      if (!(hidden_ && hidden_(name))) busiest.push_back({std::string(name), counts.messages});
    }
    if (sorted == entries.size()) break;
  }
  // Under MergeNameCase a writer is shown under the board's spelling, known only at
  // the end, and equal counts go by that name: every writer level with the last kept
  // stays a candidate until then.
  if (name_case_ != nullptr && busiest.size() == kAreaWriters) {
    for (; next < entries.size(); ++next) {
      const auto& [name, counts] = entries[next];
      if (counts.messages == busiest.back().messages && !(hidden_ && hidden_(name))) {
        busiest.push_back({std::string(name), counts.messages});
      }
    }
  }
  counting_.busiest.emplace_back(counting_.area, std::move(busiest));
  counting_.area_writers.clear();
  counting_.area_names.clear();
  counting_.area = UINT32_MAX;
}

// The spellings of one writer under MergeNameCase as one entry, under the spelling
// with the most messages of its own (equal counts: the first in byte order), as the
// ranking merges them; their lines are in the board's table under each spelling.
void ExtraTally::MergeSpellings(std::vector<std::pair<std::string_view, LineCounts>>& entries) const {
  std::unordered_map<std::string, size_t> first_of_key;
  std::vector<std::pair<std::string_view, LineCounts>> merged;
  std::vector<uint64_t> own;  // the messages of the spelling each merged entry is under
  std::string key;
  for (const auto& [name, counts] : entries) {
    name_case_->KeyInto(name, key);
    const auto [at, added] = first_of_key.emplace(key, merged.size());
    if (added) {
      merged.emplace_back(name, counts);
      own.push_back(counts.messages);
      continue;
    }
    auto& [kept, sum] = merged[at->second];
    const bool takes_over =
        counts.messages > own[at->second] || (counts.messages == own[at->second] && BytesBefore(name, kept));
    sum.messages += counts.messages;
    if (takes_over) {
      kept = name;
      own[at->second] = counts.messages;
    }
  }
  entries.swap(merged);
}

// Each area's writers under the spelling the ranking shows them under: the spellings
// of the whole board merged as one area's are; then each list in order again and cut.
void ExtraTally::ShowBoardSpellings() {
  std::vector<std::pair<std::string_view, LineCounts>> spellings;
  for (size_t order = 0; order < counting_.spelling_messages.size(); ++order) {
    const std::string_view name = LinesName(order);
    const uint64_t messages = counting_.spelling_messages[order];
    if (!name.empty() && messages != 0) spellings.emplace_back(name, LineCounts{.messages = messages});
  }
  MergeSpellings(spellings);
  std::unordered_map<std::string, std::string_view> board;
  std::string key;
  for (const auto& [name, counts] : spellings) {
    name_case_->KeyInto(name, key);
    board.emplace(key, name);
  }
  for (auto& [area, busiest] : counting_.busiest) {
    for (AreaWriter& writer : busiest) {
      name_case_->KeyInto(writer.name, key);
      const auto found = board.find(key);
      if (found != board.end()) writer.name.assign(found->second);
    }
    std::sort(busiest.begin(), busiest.end(), [](const AreaWriter& a, const AreaWriter& b) {
      if (a.messages != b.messages) return a.messages > b.messages;
      return BytesBefore(a.name, b.name);
    });
    if (busiest.size() > kAreaWriters) busiest.resize(kAreaWriters);
  }
}

void ExtraTally::ScanEnded() {
  if (filled_ > 0) SubmitBatch();
}

void ExtraTally::Finish() {
  if (settled_) return;
  if (filled_ > 0) SubmitBatch();
  if (jobs_ != nullptr) jobs_->Drain();
  EndArea();
  if (name_case_ != nullptr) ShowBoardSpellings();
  for (auto& [area, busiest] : counting_.busiest) {
    if (area < areas_.size()) areas_[area].writers = std::move(busiest);
  }
  counting_.busiest.clear();
  settled_ = true;
}

const std::vector<AreaFigures>& ExtraTally::areas() const {
  const_cast<ExtraTally*>(this)->Finish();
  return areas_;
}

const std::vector<WriterLines>& ExtraTally::lines() const {
  const_cast<ExtraTally*>(this)->Finish();
  return counting_.lines;
}

std::string_view ExtraTally::LinesName(size_t order) const {
  if (order >= counting_.lines.size() || counting_.lines[order].area == 0) return {};
  return std::string_view(counting_.names.data() + counting_.name_at[order], counting_.name_length[order]);
}

WriterLines ExtraTally::LinesOf(std::string_view name) const {
  const std::vector<WriterLines>& all = lines();
  for (size_t order = 0; order < all.size(); ++order) {
    if (all[order].area != 0 && LinesName(order) == name) return all[order];
  }
  return {};
}

const TextTally<kProgramBytes>& ExtraTally::programs() const {
  const_cast<ExtraTally*>(this)->Finish();
  return counting_.programs;
}

const std::unordered_map<uint32_t, uint64_t>& ExtraTally::networks() const {
  const_cast<ExtraTally*>(this)->Finish();
  return counting_.networks;
}

// Looking is for after the scan, when nothing is counted any more; a tally not
// finished yet is finished by the first look.
const TextTally<kReceiverBytes>& ExtraTally::receivers() const {
  const_cast<ExtraTally*>(this)->Finish();
  return counting_.receivers;
}

const TextTally<kSubjectBytes>& ExtraTally::subjects() const {
  const_cast<ExtraTally*>(this)->Finish();
  return counting_.subjects;
}

template <size_t Width>
void ExtraTally::Feed(TextTally<Width>& table, PendingText& pending, std::string_view text) {
  text = TextTally<Width>::Cut(text);
  if (pending.amount != 0 && SameText(pending.text, text)) {
    ++pending.amount;
    return;
  }
  const uint64_t hash = table.Prefetch(text);
  Flush(table, pending);
  pending = {.hash = hash, .amount = 1, .text = text};
}

template <size_t Width>
void ExtraTally::Flush(TextTally<Width>& table, PendingText& pending) {
  if (pending.amount == 0) return;
  table.Add(pending.text, pending.hash, pending.amount);
  pending.amount = 0;
}

std::string_view NormaliseSubject(std::string_view subject) {
  // The blanks before and after each mark go with it; a subject without a mark keeps
  // its leading blanks.
  bool marked = false;
  for (;;) {
    size_t i = 0;
    while (i < subject.size() && IsBlank(subject[i])) ++i;
    const size_t mark = ReplyMarkLength(subject.substr(i));
    if (mark == 0) return marked ? subject.substr(i) : subject;
    subject.remove_prefix(i + mark);
    marked = true;
  }
}

int Weekday(int year, int month, int day) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return -1;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return -1;
  // Days since 1 March of year 0, the civil-calendar count.
  const int y = month <= 2 ? year - 1 : year;
  const int era = y / 400;
  const int yoe = y - era * 400;
  const int mp = (month + 9) % 12;
  const int doy = (153 * mp + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int64_t days = int64_t{era} * 146097 + doe - 719468;  // 0 is 1 January 1970, a Thursday
  return static_cast<int>(((days % 7) + 7 + 3) % 7);
}

}  // namespace vuno::scan
