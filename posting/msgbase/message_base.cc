// The eight operations over the BaseIo seam. Everything written is written under the
// byte-0 lock after the header was re-read under it: the append between Lock and Close,
// and the completion of another writer's interrupted append, at opening or before the
// new message.
#include "posting/msgbase/message_base.h"

#include <utility>

#include "common/le_bytes.h"
#include "posting/msgbase/base_files.h"
#include "posting/msgbase/interrupted_append.h"

namespace vuno::msgbase {

std::array<unsigned char, kInitBlockSize> MakeInitBlock(uint16_t default_zone) {
  std::array<unsigned char, kInitBlockSize> block{};
  StoreLe16(block.data(), kInterfaceVersion);
  StoreLe16(block.data() + 2, default_zone);
  return block;
}

std::optional<Library> Library::Open(std::span<const unsigned char> init_block) {
  if (init_block.size() != kInitBlockSize) return std::nullopt;
  if (LoadLe16(init_block.data()) != kInterfaceVersion) return std::nullopt;
  return Library(LoadLe16(init_block.data() + 2));
}

OpenedArea Library::OpenArea(const std::string& base_path, uint16_t mode, uint16_t type) const {
  if (!open_) return {nullptr, AreaOpenError::kLibraryClosed};
  if (mode != kAreaModeOpenExisting || type != kAreaTypeSquish) {
    return {nullptr, AreaOpenError::kUnsupported};
  }
  OpenedBaseFiles files = OpenBaseFiles(base_path);
  switch (files.error) {
    case BaseFilesError::kNone:
      break;
    case BaseFilesError::kNotFound:
      return {nullptr, AreaOpenError::kNotFound};
    case BaseFilesError::kCannotOpen:
      return {nullptr, AreaOpenError::kCannotOpen};
  }
  return OpenArea(std::move(files.io));
}

OpenedArea Library::OpenArea(std::unique_ptr<BaseIo> io) const {
  if (!open_) return {nullptr, AreaOpenError::kLibraryClosed};
  BaseState state;
  BaseCheck check = ReadBaseState(*io, &state);
  if (check == BaseCheck::kNotSound) {
    // Without the lock a writer may be half way through a change, so nothing is judged
    // or mended then. Under the lock the base is between two writers' changes: a second
    // verdict there is the true one, and a half append found there is a dead writer's.
    if (io->Lock() == LockResult::kLocked) {
      check = ReadBaseStateUnderLock(*io, &state);
      io->Unlock();
    }
  }
  switch (check) {
    case BaseCheck::kSound:
      break;
    case BaseCheck::kReadFailed:
      return {nullptr, AreaOpenError::kReadFailed};
    case BaseCheck::kNotSound:
      return {nullptr, AreaOpenError::kNotSound};
  }
  return {std::unique_ptr<Area>(new Area(std::move(io))), AreaOpenError::kNone};
}

LockResult Area::Lock() {
  if (!open_) return LockResult::kFailed;
  if (locked_) return LockResult::kLocked;
  const LockResult result = io_->Lock();
  locked_ = result == LockResult::kLocked;
  return result;
}

OpenedMessage Area::OpenMessage(uint16_t mode, uint32_t number) {
  if (!open_) return {nullptr, MessageOpenError::kAreaClosed};
  if (mode != kMessageModeCreate || number != kNewMessageNumber) {
    return {nullptr, MessageOpenError::kUnsupported};
  }
  if (!locked_) return {nullptr, MessageOpenError::kNotLocked};
  if (message_open_) return {nullptr, MessageOpenError::kAlreadyOpen};
  switch (ReadBaseStateUnderLock(*io_, &state_)) {
    case BaseCheck::kSound:
      break;
    case BaseCheck::kReadFailed:
      return {nullptr, MessageOpenError::kReadFailed};
    case BaseCheck::kNotSound:
      return {nullptr, MessageOpenError::kNotSound};
  }
  if (!HasRoomForOneMore(state_)) return {nullptr, MessageOpenError::kNoRoom};
  message_open_ = true;
  return {std::unique_ptr<Message>(new Message(this)), MessageOpenError::kNone};
}

WriteResult Area::Append(const NewMessage& message) {
  if (!open_ || !locked_) return WriteResult::kRefused;
  switch (AppendMessage(*io_, state_, message)) {
    case AppendResult::kAppended:
      return WriteResult::kWritten;
    case AppendResult::kNotFlushed:
      return WriteResult::kNotFlushed;
    case AppendResult::kNoRoom:
      return WriteResult::kNoRoom;
    case AppendResult::kFailed:
      break;
  }
  return WriteResult::kFailed;
}

void Area::Close() {
  if (!open_) return;
  open_ = false;
  if (locked_) io_->Unlock();
  locked_ = false;
  io_.reset();
}

WriteResult Message::Write(uint32_t append, std::span<const unsigned char> header,
                           std::span<const unsigned char> text, uint32_t text_length,
                           uint32_t total_length, uint32_t control_length,
                           std::span<const unsigned char> control) {
  // Adding text to a message already written would need room kept in its frame; the
  // poster writes each message whole, once.
  if (area_ == nullptr || written_ || append != 0 || header.size() != kMessageHeaderSize ||
      text_length != total_length || text_length > text.size() ||
      control_length > control.size()) {
    return WriteResult::kRefused;
  }
  written_ = true;
  const NewMessage message{header.first<kMessageHeaderSize>(), control.first(control_length),
                           text.first(text_length)};
  return area_->Append(message);
}

void Message::Close() {
  if (area_ == nullptr) return;
  area_->message_open_ = false;
  area_ = nullptr;
}

}  // namespace vuno::msgbase
