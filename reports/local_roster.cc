// USER.BBS is a headerless array of fixed-size user records; only the name field at
// the start of each record is read. The file is read front to back in large blocks,
// never seeking back, so a board with 100,000 users costs a few dozen reads.
#include "reports/local_roster.h"

#include <cstdint>
#include <cstring>

namespace vuno::reports {

namespace {

constexpr size_t kNameField = 36;
constexpr size_t kRecordSize = 240;
// Later board versions state their record length, divided by 20, in this byte of
// every record; the first record speaks for the whole file.
constexpr size_t kStructLenOffset = 161;
constexpr unsigned char kStructLenLong = 23;
constexpr size_t kLongRecordSize = 460;
constexpr size_t kBlockSize = size_t{1} << 17;

std::string_view NameOf(const unsigned char* field) {
  const char* text = reinterpret_cast<const char*>(field);
  const void* nul = std::memchr(text, 0, kNameField);
  const size_t length = nul == nullptr ? kNameField : static_cast<size_t>(static_cast<const char*>(nul) - text);
  return std::string_view(text, length);
}

}  // namespace

LocalRoster ReadLocalRoster(ByteSource& source) {
  LocalRoster roster;
  // `buffer` holds the bytes read but not yet taken as records, from its start.
  std::vector<unsigned char> buffer;
  size_t held = 0;
  uint64_t offset = 0;
  size_t record_size = 0;  // fixed by the first block
  bool at_end = false;
  while (!at_end) {
    const size_t room = held + kBlockSize;
    if (buffer.size() < room) buffer.resize(room);
    const size_t got = source.ReadAt(offset, buffer.data() + held, kBlockSize);
    at_end = got < kBlockSize;
    offset += got;
    held += got;
    if (record_size == 0) {
      record_size = held > kStructLenOffset && buffer[kStructLenOffset] == kStructLenLong ? kLongRecordSize
                                                                                          : kRecordSize;
    }
    size_t pos = 0;
    for (; held - pos >= record_size; pos += record_size) roster.Add(NameOf(buffer.data() + pos));
    if (at_end && held - pos >= kNameField) roster.Add(NameOf(buffer.data() + pos));
    if (pos > 0) {
      std::memmove(buffer.data(), buffer.data() + pos, held - pos);
      held -= pos;
    }
  }
  return roster;
}

}  // namespace vuno::reports
