#include "scan/extra_tally.h"

#include <bit>
#include <cstring>

namespace vuno::scan {

namespace {

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

AreaFormat FormatOfPath(std::string_view path) {
  if (EndsWith(path, ".JHR") || EndsWith(path, ".jhr")) return AreaFormat::kJam;
  return AreaFormat::kSquish;
}

std::string_view CutAtNul(std::string_view text) {
  return text.substr(0, ::strnlen(text.data(), text.size()));
}

// Puts `field` cut at its first NUL (and to Width bytes) at `at` behind its length
// byte; returns the end. A whole header field, as a Squish walk hands over every
// time, is searched a word at a time and copied in one piece of constant size: the
// length is then known without a call, and the bytes the copy writes past the text
// lie in room the batch keeps free and are overwritten next.
template <size_t Width>
char* PackText(char* at, std::string_view field) {
  if constexpr (std::endian::native == std::endian::little && Width % 4 == 0) {
    if (field.size() == Width) {
      // Every word is looked at, without a branch on where the text ends: texts end
      // anywhere, and a mispredicted branch would cost more than the words.
      constexpr size_t kWords = (Width + 7) / 8;
      std::memcpy(at + 1, field.data(), Width);
      uint64_t zeros[kWords + 1];
      uint32_t has_zero = uint32_t{1} << kWords;  // "past the field": the whole field is text
      zeros[kWords] = 0;
      const auto look = [&](size_t i, uint64_t w) {
        zeros[i] = (w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull;
        has_zero |= static_cast<uint32_t>(zeros[i] != 0) << i;
      };
      for (size_t i = 0; i < Width / 8; ++i) {
        uint64_t w;
        std::memcpy(&w, field.data() + 8 * i, 8);
        look(i, w);
      }
      if constexpr (Width % 8 != 0) {
        uint32_t w;
        std::memcpy(&w, field.data() + Width - 4, 4);
        look(kWords - 1, w | 0xFFFFFFFF00000000ull);  // bytes past the field are not zeros
      }
      const unsigned word = static_cast<unsigned>(std::countr_zero(has_zero));
      const size_t length =
          word == kWords ? Width : 8 * word + static_cast<size_t>(std::countr_zero(zeros[word]) / 8);
      *at = static_cast<char>(length);
      return at + 1 + length;
    }
  }
  const std::string_view text = CutAtNul(field.substr(0, Width));
  *at = static_cast<char>(text.size());
  if (!text.empty()) std::memcpy(at + 1, text.data(), text.size());
  return at + 1 + text.size();
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the reply mark at the start of `text`, or 0 when there is none.
size_t ReplyMarkLength(std::string_view text) {
  if (text.size() < 3 || (text[0] != 'R' && text[0] != 'r') || (text[1] != 'E' && text[1] != 'e')) return 0;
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

ExtraTally::ExtraTally(std::unique_ptr<JobQueue> jobs) : jobs_(std::move(jobs)) {
  // One batch for each job the queue may still hold, one for the walk to fill.
  batches_.resize((jobs_ != nullptr ? jobs_->capacity() : 0) + 1);
  for (std::vector<char>& batch : batches_) batch.resize(kBatchBytes);
}

// The jobs still counting refer to this tally.
ExtraTally::~ExtraTally() {
  if (jobs_ != nullptr) jobs_->Drain();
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
  if (hour < 24) ++hours_[hour];
  if (date != last_date_) {
    last_date_ = date;
    last_weekday_ = Weekday(static_cast<int>(date >> 9) + 1980, static_cast<int>((date >> 5) & 0x0F),
                            static_cast<int>(date & 0x1F));
  }
  if (last_weekday_ >= 0) ++weekdays_[static_cast<size_t>(last_weekday_)];

  // The texts as counted, packed one after the other: an "All" takes five bytes of the
  // batch, not a whole field, and every byte written here is one the counting thread
  // has to fetch from this one's cache.
  char* at = batches_[filling_].data() + filled_;
  at = PackText<kReceiverBytes>(at, message.to);
  at = PackText<kSubjectBytes>(at, message.subject);
  filled_ = static_cast<size_t>(at - batches_[filling_].data());
  settled_ = false;
  if (kBatchBytes - filled_ < kLongestMessage) SubmitBatch();
}

void ExtraTally::SubmitBatch() {
  const std::vector<char>& batch = batches_[filling_];
  const size_t used = filled_;
  filling_ = (filling_ + 1) % batches_.size();
  filled_ = 0;
  const auto job = [this, &batch, used] { CountBatch(batch, used); };
  if (jobs_ != nullptr) {
    jobs_->Submit(job);
  } else {
    job();
  }
}

void ExtraTally::CountBatch(const std::vector<char>& batch, size_t used) {
  const char* at = batch.data();
  const char* const end = at + used;
  while (at < end) {
    const size_t to_length = static_cast<unsigned char>(*at++);
    const std::string_view to(at, to_length);
    at += to_length;
    const size_t subject_length = static_cast<unsigned char>(*at++);
    const std::string_view subject(at, subject_length);
    at += subject_length;
    Feed(counting_.receivers, counting_.pending_receiver, to);
    Feed(counting_.subjects, counting_.pending_subject, NormaliseSubject(subject));
  }
  Flush(counting_.receivers, counting_.pending_receiver);
  Flush(counting_.subjects, counting_.pending_subject);
}

void ExtraTally::Finish() {
  if (settled_) return;
  if (filled_ > 0) SubmitBatch();
  if (jobs_ != nullptr) jobs_->Drain();
  settled_ = true;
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
  for (;;) {
    size_t i = 0;
    while (i < subject.size() && IsBlank(subject[i])) ++i;
    const size_t mark = ReplyMarkLength(subject.substr(i));
    if (mark == 0) return subject.substr(i);
    subject.remove_prefix(i + mark);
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
