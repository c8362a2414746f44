/*
 * Puts three message base formats behind one interface, each adapter owning the io object it works
 * on. A read stores what it found in the adapter, and the room check answers from that stored
 * result without touching the files. A caller therefore locks, reads under the lock, asks for
 * room, appends and unlocks, in that order. The check at opening is shared by all formats and
 * built from the same virtual calls.
 */
#include "posting/msgbase/area_backend.h"

#include <utility>

#include "common/msg_names.h"
#include "posting/msgbase/squish/append.h"
#include "posting/msgbase/squish/interrupted_append.h"
#include "posting/msgbase/jam/jam_append.h"
#include "posting/msgbase/jam/jam_check.h"
#include "posting/msgbase/jam/jam_orphans.h"
#include "posting/msgbase/msg/msg_append.h"

namespace vuno::msgbase {

namespace {

class Squish : public AreaBackend {
 public:
  // The pointer is not checked here or later, and each read dereferences it, so it must not be
  // null.
  explicit Squish(std::unique_ptr<BaseIo> io) : io_(std::move(io)) {}
  BaseCheck ReadUnlocked() override { return ReadBaseState(*io_, &state_); }
  LockResult Lock() override { return io_->Lock(); }
  void Unlock() override { io_->Unlock(); }
  BaseCheck ReadUnderLock() override { return ReadBaseStateUnderLock(*io_, &state_); }
  // The qualifier is needed: without it the name would find this member, which takes no argument,
  // and not the function of the namespace.
  bool HasRoomForOneMore() const override { return msgbase::HasRoomForOneMore(state_); }
  // Works from the state of the latest read. After an unlocked read alone, that state may be older
  // than another writer's change.
  AppendResult Append(const NewMessage& message) override { return AppendMessage(*io_, state_, message); }
  void VisitNewestMessageIds(size_t most, const MessageIdVisitor& visit) override {
    VisitNewestSquishMessageIds(*io_, state_, most, visit);
  }

 private:
  std::unique_ptr<BaseIo> io_;
  BaseState state_;
};

class Jam : public AreaBackend {
 public:
  explicit Jam(std::unique_ptr<JamIo> io) : io_(std::move(io)) {}
  // A header cut short at the end is cut off by the append itself, under the lock;
  // whole headers never indexed are completed under the lock before it.
  BaseCheck ReadUnlocked() override { return ReadJamState(*io_, &state_); }
  LockResult Lock() override { return io_->Lock(); }
  void Unlock() override { io_->Unlock(); }
  BaseCheck ReadUnderLock() override { return ReadJamStateUnderLock(*io_, &state_); }
  bool HasRoomForOneMore() const override { return JamHasRoomForOneMore(state_); }
  AppendResult Append(const NewMessage& message) override { return AppendJamMessage(*io_, state_, message); }
  void VisitNewestMessageIds(size_t most, const MessageIdVisitor& visit) override {
    VisitNewestJamMessageIds(*io_, state_, most, visit);
  }

 private:
  std::unique_ptr<JamIo> io_;
  JamState state_;
};

// A *.MSG area keeps no lock convention: the lock of other software does nothing for
// this format, so none is taken; the append never replaces a file instead.
class Msg : public AreaBackend {
 public:
  explicit Msg(std::unique_ptr<MsgIo> io) : io_(std::move(io)) {}
  BaseCheck ReadUnlocked() override { return Read(); }
  // Reports success so that callers can follow the same lock, read and append order for every
  // format.
  LockResult Lock() override { return LockResult::kLocked; }
  void Unlock() override {}
  BaseCheck ReadUnderLock() override { return Read(); }
  // Judged by the highest number alone: once that reaches the limit there is no room, even if
  // lower numbers are free.
  bool HasRoomForOneMore() const override { return highest_ < kHighestMessageNumber; }
  AppendResult Append(const NewMessage& message) override { return AppendMsgMessage(*io_, message); }
  void VisitNewestMessageIds(size_t most, const MessageIdVisitor& visit) override {
    // Lists the directory afresh. If that fails, nothing is visited and the caller is not told.
    if (const std::optional<std::vector<std::string>> names = io_->List()) {
      VisitNewestMsgMessageIds(*io_, *names, most, visit);
    }
  }

 private:
  BaseCheck Read() {
    const std::optional<std::vector<std::string>> names = io_->List();
    // A failed listing leaves highest_ at its earlier value, so the result must be checked before
    // the room is asked for.
    if (!names) return BaseCheck::kReadFailed;
    highest_ = HighestMessageNumber(*names);
    // A listing that works is all this format needs to be sound, so CheckAtOpen never gets as far
    // as its second read here.
    return BaseCheck::kSound;
  }

  std::unique_ptr<MsgIo> io_;
  uint32_t highest_ = 0;
};

}  // namespace

BaseCheck AreaBackend::CheckAtOpen() {
  const BaseCheck first = ReadUnlocked();
  // The order matters: the lock is asked for only after kNotSound, so a sound base or a failed
  // read returns at once with nothing to release. If the lock cannot be had, the first verdict
  // stands.
  if (first != BaseCheck::kNotSound || Lock() != LockResult::kLocked) return first;
  const BaseCheck second = ReadUnderLock();
  // The lock is not kept after the check, so what was read here may be outdated by the time of an
  // append, which needs its own read under the lock.
  Unlock();
  return second;
}

std::unique_ptr<AreaBackend> SquishBackend(std::unique_ptr<BaseIo> io) {
  return std::make_unique<Squish>(std::move(io));
}

std::unique_ptr<AreaBackend> JamBackend(std::unique_ptr<JamIo> io) { return std::make_unique<Jam>(std::move(io)); }

}  // namespace vuno::msgbase

namespace vuno::msgbase {

std::unique_ptr<AreaBackend> MsgBackend(std::unique_ptr<MsgIo> io) { return std::make_unique<Msg>(std::move(io)); }

}  // namespace vuno::msgbase
