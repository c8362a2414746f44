/*
 * Numbers a new message from the directory listing, builds its file in memory and hands it to
 * MsgIo in the order WriteFresh, LinkFresh, Finish. The listing gives only a first guess:
 * LinkFresh decides, since a name may have been taken meanwhile. The search for MSGIDs works on
 * such a listing too, and ends when the visitor returns true.
 */
#include "posting/msgbase/msg/msg_append.h"

#include <algorithm>
#include <utility>

#include "common/msg_names.h"
#include "posting/msgbase/msg/msg_message.h"

namespace vuno::msgbase {

namespace {

// The header and the control lines at the front of a message's text, where its MSGID
// stands; a short read per file, however many files the search goes back over.
constexpr size_t kMsgIdReadBytes = 8 * 1024;
// Bounds the loop while names keep being taken: from 2 on, the last one tried is 101.msg.
constexpr int kLinkAttempts = 100;

}  // namespace

uint32_t HighestMessageNumber(const std::vector<std::string>& names) {
  uint32_t highest = 0;
  for (const std::string& name : names) highest = std::max(highest, MessageNumberOfName(name).value_or(0));
  return highest;
}

void VisitNewestMsgMessageIds(MsgIo& io, const std::vector<std::string>& names, size_t most,
                              const MessageIdVisitor& visit) {
  std::vector<std::pair<uint32_t, const std::string*>> numbered;
  for (const std::string& name : names) {
    if (const std::optional<uint32_t> number = MessageNumberOfName(name)) numbered.emplace_back(*number, &name);
  }
  // Equal numbers, such as 5.msg and 005.msg, go by name, so that the order does not hang on the
  // listing's.
  std::sort(numbered.begin(), numbered.end(),
            [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : *a.second < *b.second; });
  if (numbered.size() > most) numbered.resize(most);
  for (const auto& [number, name] : numbered) {
    const std::optional<std::vector<unsigned char>> bytes = io.Read(*name, kMsgIdReadBytes);
    if (!bytes) return;
    const std::optional<std::string_view> msgid =
        MsgIdTextOfFile(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (msgid && visit(*msgid)) return;
  }
}

AppendResult AppendMsgMessage(MsgIo& io, const NewMessage& message) {
  const std::optional<std::vector<std::string>> names = io.List();
  if (!names) return AppendResult::kFailed;
  uint32_t number = std::max<uint32_t>(HighestMessageNumber(*names) + 1, 2);
  if (number > kHighestMessageNumber) return AppendResult::kNoRoom;

  const std::vector<unsigned char> file = BuildMsgFile(message);
  if (!io.WriteFresh(file)) return AppendResult::kFailed;
  MsgIo::Link linked = MsgIo::Link::kTaken;
  for (int attempt = 0; attempt < kLinkAttempts && number <= kHighestMessageNumber; ++attempt, ++number) {
    linked = io.LinkFresh(std::to_string(number) + ".msg");
    if (linked != MsgIo::Link::kTaken) break;
  }
  // Runs whatever the link gave, so that the fresh name is removed after a failure too.
  const bool finished = io.Finish();
  switch (linked) {
    case MsgIo::Link::kLinked: return finished ? AppendResult::kAppended : AppendResult::kNotFlushed;
    // Either the numbers or the attempts ran out.
    case MsgIo::Link::kTaken: return AppendResult::kNoRoom;
    case MsgIo::Link::kFailed: break;
  }
  return AppendResult::kFailed;
}

}  // namespace vuno::msgbase
