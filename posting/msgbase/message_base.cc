// The eight operations over the file seam of the area's format. Everything written is written under the
// byte-0 lock after the header was re-read under it: the append between Lock and Close,
// and the completion of another writer's interrupted append, at opening or before the
// new message.
#include "posting/msgbase/message_base.h"

#include <utility>

#include "common/le_bytes.h"
#include "common/msgid.h"
#include "platform/file_facts.h"
#include "posting/msgbase/area_backend.h"
#include "posting/msgbase/base_opening.h"
#include "posting/msgbase/squish/base_files.h"
#include "posting/msgbase/jam/jam_files.h"
#include "posting/msgbase/msg/msg_files.h"

namespace vuno::msgbase {

namespace {

// Only a missing base keeps an error of its own; each other file error is reported as one that
// cannot be opened.
AreaOpenError OpenError(BaseFilesError error) {
  return error == BaseFilesError::kNotFound ? AreaOpenError::kNotFound : AreaOpenError::kCannotOpen;
}

}  // namespace

std::array<unsigned char, kInitBlockSize> MakeInitBlock(uint16_t default_zone) {
  std::array<unsigned char, kInitBlockSize> block{};
  StoreLe16(block.data(), kInterfaceVersion);
  StoreLe16(block.data() + 2, default_zone);
  return block;
}

// The size is checked before either word is loaded, so a short block is never read past its end.
std::optional<Library> Library::Open(std::span<const unsigned char> init_block) {
  if (init_block.size() != kInitBlockSize) return std::nullopt;
  if (LoadLe16(init_block.data()) != kInterfaceVersion) return std::nullopt;
  return Library(LoadLe16(init_block.data() + 2));
}

// The type has to be kAreaTypeSquish for a JAM or *.MSG area too, because the format is chosen
// from what is on disk and not from the argument.
OpenedArea Library::OpenArea(const std::string& base_path, uint16_t mode, uint16_t type) const {
  if (!open_) return {nullptr, AreaOpenError::kLibraryClosed};
  if (mode != kAreaModeOpenExisting || type != kAreaTypeSquish) {
    return {nullptr, AreaOpenError::kUnsupported};
  }
  // The times serve only to tell whether a data file exists under either spelling. A Squish base
  // wins over a JAM base of the same path, and a directory is considered last.
  const bool squish = platform::ModifiedTime(base_path + ".SQD") || platform::ModifiedTime(base_path + ".sqd");
  if (!squish && !JamHeaderExists(base_path) && IsMsgDirectory(base_path)) {
    return OpenMsgArea(OpenMsgDirectory(base_path));
  }
  if (!squish && JamHeaderExists(base_path)) {
    OpenedJamFiles files = OpenJamFiles(base_path);
    if (files.io == nullptr) return {nullptr, OpenError(files.error)};
    return OpenJamArea(std::move(files.io));
  }
  // A path where nothing was found also ends up here, so its error is the one of the Squish files.
  OpenedBaseFiles files = OpenBaseFiles(base_path);
  if (files.io == nullptr) return {nullptr, OpenError(files.error)};
  return OpenArea(std::move(files.io));
}

OpenedArea Library::OpenArea(std::unique_ptr<BaseIo> io) const { return OpenChecked(SquishBackend(std::move(io))); }

OpenedArea Library::OpenJamArea(std::unique_ptr<JamIo> io) const { return OpenChecked(JamBackend(std::move(io))); }

OpenedArea Library::OpenMsgArea(std::unique_ptr<MsgIo> io) const { return OpenChecked(MsgBackend(std::move(io))); }

// Asks again whether the library is open, because the overloads taking an io come here directly.
// On a refusal the backend is destroyed on return, as no Area takes it over.
OpenedArea Library::OpenChecked(std::unique_ptr<AreaBackend> base) const {
  if (!open_) return {nullptr, AreaOpenError::kLibraryClosed};
  switch (base->CheckAtOpen()) {
    case BaseCheck::kSound:
      break;
    case BaseCheck::kReadFailed:
      return {nullptr, AreaOpenError::kReadFailed};
    case BaseCheck::kNotSound:
      return {nullptr, AreaOpenError::kNotSound};
  }
  // The constructor is private to Area's friends, which std::make_unique is not, hence the plain
  // new.
  return {std::unique_ptr<Area>(new Area(std::move(base))), AreaOpenError::kNone};
}

Area::Area(std::unique_ptr<AreaBackend> base) : base_(std::move(base)) {}

Area::~Area() { Close(); }

// A second call while the lock is held does not ask the backend again. After kBusy or kFailed
// locked_ stays false, so the caller may try once more.
LockResult Area::Lock() {
  if (!open_) return LockResult::kFailed;
  if (locked_) return LockResult::kLocked;
  const LockResult result = base_->Lock();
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
  // Another writer may have appended between opening and locking, so what was read at opening
  // cannot be relied on for the new message.
  switch (base_->ReadUnderLock()) {
    case BaseCheck::kSound:
      break;
    case BaseCheck::kReadFailed:
      return {nullptr, MessageOpenError::kReadFailed};
    case BaseCheck::kNotSound:
      return {nullptr, MessageOpenError::kNotSound};
  }
  if (!base_->HasRoomForOneMore()) return {nullptr, MessageOpenError::kNoRoom};
  // Set only after the last check, so a refused call leaves nothing to undo; Message::Close clears
  // it.
  message_open_ = true;
  return {std::unique_ptr<Message>(new Message(this)), MessageOpenError::kNone};
}

// The message may still be open after its area was closed, when base_ is already null; the first
// check keeps such a write from reaching it.
WriteResult Area::Append(const NewMessage& message) {
  if (!open_ || !locked_) return WriteResult::kRefused;
  switch (base_->Append(message)) {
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

std::optional<uint32_t> Area::NewestSerialOf(std::string_view address) {
  std::optional<uint32_t> serial;
  if (!open_ || !locked_ || !message_open_) return serial;
  base_->VisitNewestMessageIds(kSerialLookBack, [&](std::string_view msgid) {
    // Each visited MSGID overwrites the result, and one of another address sets it back to empty,
    // so a search without a match returns none.
    serial = SerialOfAddress(msgid, address);
    return serial.has_value();
  });
  return serial;
}

// May be called twice, as the destructor calls it after an explicit Close. The lock is released
// before the backend that holds it is destroyed.
void Area::Close() {
  if (!open_) return;
  open_ = false;
  if (locked_) base_->Unlock();
  locked_ = false;
  base_.reset();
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
  // Set before the append, so a write that fails cannot be repeated through the same message; the
  // caller has to open a new one.
  written_ = true;
  const NewMessage message{header.first<kMessageHeaderSize>(), control.first(control_length),
                           text.first(text_length)};
  return area_->Append(message);
}

// Writes to the area, and the destructor does so too, which is why the area object must still
// exist at that point. Afterwards the area can open its next message.
void Message::Close() {
  if (area_ == nullptr) return;
  area_->message_open_ = false;
  area_ = nullptr;
}

}  // namespace vuno::msgbase
