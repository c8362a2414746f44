// vuno's own message-base layer: the eight operations the statistics poster uses to
// append one new message to an existing Squish, JAM or *.MSG echo area. It writes what other
// software of the format writes, only under the byte-0 lock, completes or cuts off what
// a dead writer left half done, and refuses bases that are not sound otherwise.
// Results are values; nothing is printed. One thread uses a Library and its handles.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "posting/msgbase/lock_result.h"
#include "posting/msgbase/new_message.h"
#include "posting/msgbase/jam/jam_io.h"
#include "posting/msgbase/msg/msg_io.h"
#include "posting/msgbase/squish/base_io.h"

namespace vuno::msgbase {

inline constexpr size_t kInitBlockSize = 30;
inline constexpr size_t kMessageHeaderSize = 238;
inline constexpr uint16_t kInterfaceVersion = 0;
inline constexpr uint16_t kAreaModeOpenExisting = 0;  // never creates an area
inline constexpr uint16_t kAreaTypeSquish = 2;
inline constexpr uint16_t kMessageModeCreate = 0;
inline constexpr uint32_t kNewMessageNumber = 0;
// How far back the serial of the poster's own last message is looked for. A serial can
// only run ahead of the clock when messages were posted within the last seconds, so
// the message that matters is one of the very newest; the bound keeps the lock short in
// a large area the poster never wrote to.
inline constexpr size_t kSerialLookBack = 1000;

// The initialisation block: word 0 the interface version (0), word 1 the default zone,
// the other 26 bytes zero.
[[nodiscard]] std::array<unsigned char, kInitBlockSize> MakeInitBlock(uint16_t default_zone);

class Area;
class AreaBackend;
class Message;

enum class AreaOpenError {
  kNone,
  kLibraryClosed,
  kUnsupported,  // a mode other than open-existing, or a type other than Squish
  kNotFound,     // no file of the base found (Squish: data or index; JAM: header, text or index)
  kCannotOpen,   // a file exists but cannot be opened read-write
  kReadFailed,
  kNotSound,     // header or last frame not as a writer needs them, and not a dead writer's
                 // half append either; the files are untouched
};

struct OpenedArea {
  std::unique_ptr<Area> area;  // null on failure
  AreaOpenError error = AreaOpenError::kNone;
};

enum class MessageOpenError {
  kNone,
  kUnsupported,   // a mode other than create, or a number other than 0 (a new message)
  kAreaClosed,
  kNotLocked,     // the area lock is not held (never asked for, or not had in time)
  kAlreadyOpen,   // the area has a message open
  kReadFailed,
  kNotSound,      // the base turned unsound since the area was opened
  kNoRoom,        // no UMSGID or message number left
};

struct OpenedMessage {
  std::unique_ptr<Message> message;  // null on failure
  MessageOpenError error = MessageOpenError::kNone;
};

enum class WriteResult {
  kWritten,
  kNotFlushed,      // in the base, but the system did not confirm it reached the disk
  kRefused,         // message closed or already written, area closed, append flag not 0,
                    // a header not 238 bytes, lengths beyond their buffers or unequal
  kNoRoom,          // the data file would pass 4 GiB, or no UMSGID is left
  kFailed,          // a read or write failed; the base was put back as it was
};

class Library {
 public:
  // Opens the library. Empty when the block is not kInitBlockSize bytes or asks for
  // another interface version.
  [[nodiscard]] static std::optional<Library> Open(std::span<const unsigned char> init_block);

  uint16_t default_zone() const { return default_zone_; }

  // Opens the area: the Squish base named by `base_path` without suffix, as
  // path + ".SQD"/".SQI", or ".sqd"/".sqi" where no file of the upper-case name exists
  // (or where both exist and the lower-case data file is newer). Where no Squish data
  // file exists, the JAM base of the path (".JHR", ".JDT", ".JDX", chosen alike); where
  // there is none either, the *.MSG area of the directory the path names. The
  // base must exist (mode 0 never creates one) and be sound, or become sound by
  // completing an interrupted append under the lock.
  [[nodiscard]] OpenedArea OpenArea(const std::string& base_path, uint16_t mode,
                                    uint16_t type) const;
  // The same over files given by the caller (tests, other file layers).
  [[nodiscard]] OpenedArea OpenArea(std::unique_ptr<BaseIo> io) const;
  [[nodiscard]] OpenedArea OpenJamArea(std::unique_ptr<JamIo> io) const;
  [[nodiscard]] OpenedArea OpenMsgArea(std::unique_ptr<MsgIo> io) const;

  // Closes the library. Areas opened before stay usable until closed.
  void Close() { open_ = false; }

 private:
  explicit Library(uint16_t default_zone) : default_zone_(default_zone) {}
  [[nodiscard]] OpenedArea OpenChecked(std::unique_ptr<AreaBackend> base) const;

  uint16_t default_zone_;
  bool open_ = true;
};

class Area {
 public:
  ~Area();
  Area(const Area&) = delete;
  Area& operator=(const Area&) = delete;

  // Locks the area: the exclusive lock on byte 0 of the data file, waiting about
  // 5 seconds for another writer to let go. Held until Close.
  [[nodiscard]] LockResult Lock();
  bool locked() const { return locked_; }

  // Opens a new message: `mode` create, `number` 0. Needs the lock; re-reads the
  // header under it, completing an interrupted append found there. Nothing of the new
  // message is written yet. The message must not outlive the area.
  [[nodiscard]] OpenedMessage OpenMessage(uint16_t mode, uint32_t number);

  // With a message open, so under the lock: the serial of the MSGID of the newest
  // message whose MSGID carries `address` (the text before the serial, byte for byte),
  // looked for among the last kSerialLookBack messages; none where none of them does.
  [[nodiscard]] std::optional<uint32_t> NewestSerialOf(std::string_view address);

  // Closes the area and so releases the lock. Further calls fail.
  void Close();

 private:
  friend class Library;
  friend class Message;
  explicit Area(std::unique_ptr<AreaBackend> base);
  [[nodiscard]] WriteResult Append(const NewMessage& message);

  std::unique_ptr<AreaBackend> base_;  // holds what was read under the lock when the message was opened
  bool open_ = true;
  bool locked_ = false;
  bool message_open_ = false;
};

class Message {
 public:
  ~Message() { Close(); }
  Message(const Message&) = delete;
  Message& operator=(const Message&) = delete;

  // Writes the message: `append` 0; the 238-byte header as the caller filled it
  // (stored with the unique-id bit 0x00020000 added to the attributes and the message's
  // UMSGID in its field); the first `text_length` bytes of `text`, which must equal
  // `total_length`; the first `control_length` bytes of `control`. The lengths are
  // stored exactly as given. The whole append happens here, once per message. Into a
  // JAM area the same message goes as JAM keeps it (jam_message.h).
  [[nodiscard]] WriteResult Write(uint32_t append, std::span<const unsigned char> header,
                                  std::span<const unsigned char> text, uint32_t text_length,
                                  uint32_t total_length, uint32_t control_length,
                                  std::span<const unsigned char> control);

  // Closes the message. A message never written leaves no trace.
  void Close();

 private:
  friend class Area;
  explicit Message(Area* area) : area_(area) {}

  Area* area_;  // null once closed
  bool written_ = false;
};

}  // namespace vuno::msgbase
