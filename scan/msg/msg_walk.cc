#include "scan/msg/msg_walk.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>

#include "common/msg_names.h"
#include "scan/message_text.h"
#include "scan/msg/msg_dates.h"

namespace vuno::scan {

namespace {

constexpr size_t kFrom = 0;
constexpr size_t kTo = 36;
constexpr size_t kSubject = 72;
constexpr size_t kAsciiDate = 144;
constexpr size_t kAsciiDateBytes = 20;
constexpr size_t kWritten = 176;
constexpr size_t kArrived = 180;

std::string_view FieldText(const unsigned char* header, size_t offset, size_t width) {
  const char* field = reinterpret_cast<const char*>(header + offset);
  const void* nul = std::memchr(field, 0, width);
  return {field, nul == nullptr ? width : static_cast<size_t>(static_cast<const char*>(nul) - field)};
}

// The text's bytes: after the header up to the first NUL or the end of the file. The
// bytes already read are looked at first; most texts end in them.
uint64_t TextBytes(MessageFile& file, const unsigned char* read, size_t read_length) {
  const void* nul = std::memchr(read + kMsgHeaderBytes, 0, read_length - kMsgHeaderBytes);
  if (nul != nullptr) return static_cast<uint64_t>(static_cast<const unsigned char*>(nul) - read) - kMsgHeaderBytes;
  uint64_t length = read_length - kMsgHeaderBytes;
  unsigned char block[16384];
  for (;;) {
    const size_t got = file.ReadAt(kMsgHeaderBytes + length, block, sizeof block);
    const void* end = std::memchr(block, 0, got);
    if (end != nullptr) return length + static_cast<uint64_t>(static_cast<const unsigned char*>(end) - block);
    length += got;
    if (got < sizeof block) return length;
  }
}

// The facts of the text after the header, for the web reports: the bytes already
// read, and where they hold the whole of neither the file nor a text ended by a NUL,
// the rest of it read after them.
TextFacts TextFactsOf(MessageFile& file, const unsigned char* read, size_t read_length, size_t wanted) {
  std::string_view text(reinterpret_cast<const char*>(read) + kMsgHeaderBytes, read_length - kMsgHeaderBytes);
  if (read_length < wanted || std::memchr(text.data(), 0, text.size()) != nullptr) return ReadTextFacts({.text = text});
  std::string whole(text);
  unsigned char block[16384];
  for (;;) {
    const size_t got = file.ReadAt(kMsgHeaderBytes + whole.size(), block, sizeof block);
    whole.append(reinterpret_cast<const char*>(block), got);
    if (got < sizeof block || std::memchr(block, 0, got) != nullptr) break;
  }
  return ReadTextFacts({.text = whole});
}

}  // namespace

std::vector<NumberedName> MessagesByNumber(MessageDirectory& directory) {
  const std::vector<std::string>& names = directory.names();
  std::vector<NumberedName> numbered;
  for (size_t i = 0; i < names.size(); ++i) {
    if (const std::optional<uint32_t> number = MessageNumberOfName(names[i])) numbered.push_back({*number, i});
  }
  // Names of one number in name order, so that the choice among equal times does not
  // follow the order the directory happens to list them in.
  std::sort(numbered.begin(), numbered.end(), [&](const NumberedName& a, const NumberedName& b) {
    return a.number != b.number ? a.number < b.number : names[a.index] < names[b.index];
  });
  std::vector<NumberedName> chosen;
  chosen.reserve(numbered.size());
  for (size_t i = 0; i < numbered.size();) {
    size_t end = i + 1;
    while (end < numbered.size() && numbered[end].number == numbered[i].number) ++end;
    size_t best = i;
    if (end - i > 1) {
      // Only a clash costs a look at the files: the one modified last is read.
      std::optional<int64_t> best_time;
      for (size_t j = i; j < end; ++j) {
        const std::optional<int64_t> time = directory.ModifiedTime(numbered[j].index);
        if (time && (!best_time || *time > *best_time)) {
          best_time = time;
          best = j;
        }
      }
    }
    chosen.push_back(numbered[best]);
    i = end;
  }
  return chosen;
}

std::optional<PackedStamp> ArrivalStamp(const unsigned char* header, MessageFile& file) {
  if (const std::optional<PackedStamp> arrived = PlausibleStamp(header + kArrived)) return arrived;
  // The time the file was created: the arrival where a tosser writes no stamps, and
  // unlike the modification time it stays when the header is rewritten.
  if (const std::optional<LocalTime> born = file.BirthTime()) return StampOfLocalTime(*born);
  if (const std::optional<PackedStamp> written = PlausibleStamp(header + kWritten)) return written;
  return AsciiDateStamp(
      std::string_view(reinterpret_cast<const char*>(header + kAsciiDate), kAsciiDateBytes));
}

bool IsHighWaterMark(const unsigned char* header) {
  const std::string_view subject = FieldText(header, kSubject, kSubjectBytes);
  return subject == "High wadda' mark" || subject == "HighWater mark";
}

MsgWalkResult WalkMessageDirectory(MessageDirectory& directory, CountedStamps counted, WriterList& writers,
                                   DayTally& days, ExtraTally* extra) {
  MsgWalkResult result;
  // With the extra tally the text is wanted too: one read takes the header and the
  // text of a message of the usual size.
  constexpr size_t kWithText = 8192;
  unsigned char buffer[kWithText];
  const size_t wanted = extra != nullptr ? kWithText : kMsgHeaderBytes;
  const std::vector<NumberedName> messages = MessagesByNumber(directory);
  // Once a file is found not in the cache, the files a few numbers on are opened
  // early and their first bytes asked for, so that the storage reads them while the
  // walk is at the ones before. A warm area is read without that call per file.
  constexpr size_t kFilesAhead = 16;
  bool cold = false;
  std::deque<MessageDirectory::Opened> ahead;
  size_t next_open = 0;
  for (const NumberedName& message : messages) {
    while (next_open < messages.size() && ahead.size() <= (cold ? kFilesAhead : 0)) {
      MessageDirectory::Opened& coming = ahead.emplace_back(directory.Open(messages[next_open++].index));
      if (cold && coming.file != nullptr) coming.file->WillRead(wanted);
    }
    MessageDirectory::Opened opened = std::move(ahead.front());
    ahead.pop_front();
    if (opened.status == MessageDirectory::Opened::Status::kNotRegular) continue;
    if (opened.status != MessageDirectory::Opened::Status::kOpened) {
      result.damaged = true;
      continue;
    }
    MessageFile& file = *opened.file;
    size_t got = 0;
    if (std::optional<size_t> cached = cold ? std::nullopt : file.ReadCachedAt(0, buffer, wanted)) {
      got = *cached;
    } else {
      cold = true;
      got = file.ReadAt(0, buffer, wanted);
    }
    if (got < kMsgHeaderBytes) {
      result.damaged = true;
      continue;
    }
    if (message.number == 1 && IsHighWaterMark(buffer)) continue;
    ++result.count;
    const std::optional<PackedStamp> arrived = ArrivalStamp(buffer, file);
    if (!arrived || !counted.Counts(*arrived)) continue;
    const PackedStamp stamp = *arrived;
    days.Count(static_cast<int>((stamp >> 25) & 0x7F) + 80, static_cast<int>((stamp >> 21) & 0x0F),
               static_cast<int>((stamp >> 16) & 0x1F));
    if (extra == nullptr) {
      writers.TallyField(buffer + kFrom);
      continue;
    }
    const uint64_t writer = writers.TallyField(buffer + kFrom, TextBytes(file, buffer, got));
    const TextFacts facts = TextFactsOf(file, buffer, got, wanted);
    extra->Count({.arrived = stamp,
                  .to = {reinterpret_cast<const char*>(buffer + kTo), kReceiverBytes},
                  .subject = {reinterpret_cast<const char*>(buffer + kSubject), kSubjectBytes},
                  .from = {reinterpret_cast<const char*>(buffer + kFrom), kNameBytes},
                  .text = &facts,
                  .writer = writer});
  }
  return result;
}

}  // namespace vuno::scan
