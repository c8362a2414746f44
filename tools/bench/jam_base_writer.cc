/*
 * Assembles the headers, texts and index of a message base in memory and writes them with
 * positioned writes. The constructor opens the files, Add must then run exactly the announced
 * number of times, and Finish completes the base. Two running end offsets count buffered bytes as
 * well as written ones, so they give both the offsets stored in records and the place where a
 * buffer belongs in its file. The first error sticks: later Add calls do nothing and Finish
 * returns false.
 */
#include "tools/bench/jam_base_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "common/jam_format.h"
#include "common/le_bytes.h"

namespace vuno::bench {
namespace {

// Tested after a whole message is buffered, so a buffer can pass this 16 MiB mark by one message;
// the constructor reserves some room for that.
constexpr size_t kFlushAt = size_t{16} << 20;

// pwrite may take only part of the data, so the loop moves on by what was written. Size 0 succeeds
// without a system call.
bool WriteAll(int fd, const unsigned char* data, size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t n = pwrite(fd, data, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}


// The value of the control line `key` ("MSGID: "), up to the next Ctrl-A.
std::string_view ControlValue(std::string_view control, std::string_view key) {
  const size_t at = control.find(key);
  if (at == std::string_view::npos) return {};
  const size_t start = at + key.size();
  // Without a closing Ctrl-A, find returns npos and the huge count makes substr take the rest of
  // the string.
  return control.substr(start, control.find('\x01', start) - start);
}

// Add uses this cut for both the receiver subfield and the index CRC, so the two agree on names
// over 36 bytes.
std::string_view NameField(std::string_view name) { return name.substr(0, std::min<size_t>(name.size(), 36)); }

}  // namespace

JamBaseWriter::JamBaseWriter(const std::string& base_path, int64_t message_count)
    : header_path_(base_path + ".JHR"), message_count_(message_count) {
  const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
  header_fd_ = open(header_path_.c_str(), flags, 0644);
  text_fd_ = open((base_path + ".JDT").c_str(), flags, 0644);
  index_fd_ = open((base_path + ".JDX").c_str(), flags, 0644);
  const int lastread = open((base_path + ".JLR").c_str(), flags, 0644);
  if (lastread >= 0) close(lastread);
  // Files that did open stay open here; the destructor closes them.
  if (header_fd_ < 0 || text_fd_ < 0 || index_fd_ < 0 || lastread < 0) {
    Fail("cannot create " + base_path + ".JHR/.JDT/.JDX/.JLR");
    return;
  }
  headers_.reserve(kFlushAt + 4096);
  texts_.reserve(kFlushAt + 65536);
  index_.reserve(static_cast<size_t>(message_count) * jam::kIndexRecordSize);
  headers_.assign(jam::kFixedHeaderSize, 0);  // the fixed header, filled in at the end
}

JamBaseWriter::~JamBaseWriter() {
  for (int fd : {header_fd_, text_fd_, index_fd_}) {
    if (fd >= 0) close(fd);
  }
}

void JamBaseWriter::Fail(const std::string& what) {
  if (error_.empty()) error_ = what;
}

void JamBaseWriter::Flush() {
  // The end offset minus the buffer size is where the buffer starts: with a 1024-byte fixed header
  // and a first message header of 300 bytes, both are 1324 and the write goes to 0.
  if (!WriteAll(header_fd_, headers_.data(), headers_.size(),
                static_cast<off_t>(header_end_ - headers_.size())) ||
      !WriteAll(text_fd_, texts_.data(), texts_.size(), static_cast<off_t>(text_end_ - texts_.size()))) {
    Fail("cannot write " + header_path_ + ": " + std::strerror(errno));
  }
  headers_.clear();
  texts_.clear();
}

void JamBaseWriter::Add(const BaseMessage& message) {
  if (!ok()) return;
  if (added_ >= message_count_) {
    Fail("more messages than announced");
    return;
  }
  // Counts the zeroed fixed header already in the buffer; without it the offsets would be short
  // and Flush would compute a negative position.
  if (added_ == 0) header_end_ = jam::kFixedHeaderSize;
  const size_t at = headers_.size();
  headers_.resize(at + jam::kHeaderSize, 0);
  jam::AppendSubfield(headers_, jam::kSubSenderName, NameField(message.from));
  jam::AppendSubfield(headers_, jam::kSubReceiverName, NameField(message.to));
  jam::AppendSubfield(headers_, jam::kSubSubject, message.subject);
  const std::string_view msgid = ControlValue(message.control, "MSGID: ");
  jam::AppendSubfield(headers_, jam::kSubMsgId, msgid);
  jam::AppendSubfield(headers_, jam::kSubPid, ControlValue(message.control, "PID: "));
  jam::AppendSubfield(headers_, jam::kSubKludge, "TZUTC: 0000");
  jam::AppendSubfield(headers_, 2002, "240/1234");
  jam::AppendSubfield(headers_, 2001, "240/1000 1234 5000");

  // Taken only after the last subfield, because appending can reallocate the buffer; until then
  // the index `at` marks the header.
  unsigned char* h = headers_.data() + at;
  std::memcpy(h, jam::kSignature, sizeof jam::kSignature);
  StoreLe16(h + jam::kHdrRevision, jam::kRevision);
  StoreLe32(h + jam::kHdrSubfieldLen, static_cast<uint32_t>(headers_.size() - at - jam::kHeaderSize));
  StoreLe32(h + jam::kHdrMsgIdCrc,
            jam::Crc(reinterpret_cast<const unsigned char*>(msgid.data()), msgid.size(), true));
  StoreLe32(h + jam::kHdrReplyCrc, 0xFFFFFFFFu);
  StoreLe32(h + jam::kHdrDateWritten, jam::DateOfStoredStamp(message.written));
  StoreLe32(h + jam::kHdrDateProcessed, jam::DateOfStoredStamp(message.arrived));
  // Numbers run from 1, matching the base message number Finish stores.
  StoreLe32(h + jam::kHdrMessageNumber, static_cast<uint32_t>(added_ + 1));
  StoreLe32(h + jam::kHdrAttribute, jam::kAttrTypeEcho | ((message.attr & 0x0100) != 0 ? jam::kAttrLocal : 0));
  StoreLe32(h + jam::kHdrTextOffset, static_cast<uint32_t>(text_end_));
  StoreLe32(h + jam::kHdrTextLength, static_cast<uint32_t>(message.text.size()));
  StoreLe32(h + jam::kHdrPasswordCrc, 0xFFFFFFFFu);

  unsigned char record[jam::kIndexRecordSize];
  const std::string_view to = NameField(message.to);
  StoreLe32(record, jam::Crc(reinterpret_cast<const unsigned char*>(to.data()), to.size(), true));
  // Still the start of this message's header, as the end offset advances only below; the text
  // offset above relies on the same order.
  StoreLe32(record + 4, static_cast<uint32_t>(header_end_));
  index_.insert(index_.end(), record, record + sizeof record);

  header_end_ += headers_.size() - at;
  texts_.insert(texts_.end(), message.text.begin(), message.text.end());
  text_end_ += message.text.size();
  ++added_;
  if (headers_.size() >= kFlushAt || texts_.size() >= kFlushAt) Flush();
}

bool JamBaseWriter::Finish() {
  if (ok() && added_ != message_count_) Fail("fewer messages than announced");
  if (!ok()) return false;
  if (added_ == 0) header_end_ = jam::kFixedHeaderSize;
  // Must precede the fixed header's write: if nothing was flushed before, this buffer begins with
  // the zero placeholder and would overwrite it.
  Flush();
  unsigned char fixed[jam::kFixedHeaderSize] = {};
  std::memcpy(fixed, jam::kSignature, sizeof jam::kSignature);
  StoreLe32(fixed + jam::kFixedActiveMsgs, static_cast<uint32_t>(added_));
  StoreLe32(fixed + jam::kFixedPasswordCrc, 0xFFFFFFFFu);
  StoreLe32(fixed + jam::kFixedBaseMsgNum, 1);
  if (!WriteAll(header_fd_, fixed, sizeof fixed, 0) || !WriteAll(index_fd_, index_.data(), index_.size(), 0)) {
    Fail("cannot write " + header_path_ + ": " + std::strerror(errno));
  }
  for (int* fd : {&header_fd_, &text_fd_, &index_fd_}) {
    if (close(*fd) != 0) Fail("cannot close a file of " + header_path_);
    *fd = -1;
  }
  return ok();
}

}  // namespace vuno::bench
