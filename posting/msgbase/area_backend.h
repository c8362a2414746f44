// What an open area does on its base, whichever format the base has: the check at
// opening, the lock, the re-read under the lock and the append. The Area of
// message_base.h holds one and keeps the order of the operations.
#pragma once

#include <memory>

#include "posting/msgbase/check_result.h"
#include "posting/msgbase/lock_result.h"
#include "posting/msgbase/new_message.h"
#include "posting/msgbase/jam/jam_io.h"
#include "posting/msgbase/msg/msg_io.h"
#include "posting/msgbase/newest_message_ids.h"
#include "posting/msgbase/squish/base_io.h"

namespace vuno::msgbase {

class AreaBackend {
 public:
  virtual ~AreaBackend() = default;
  // Without the lock a writer may be half way through a change, so a base that is not
  // sound then is judged again under the lock, where it is between two writers' changes.
  [[nodiscard]] BaseCheck CheckAtOpen();
  [[nodiscard]] virtual LockResult Lock() = 0;
  virtual void Unlock() = 0;
  // Without the lock: reads what the append needs and checks it, changing nothing.
  [[nodiscard]] virtual BaseCheck ReadUnlocked() = 0;
  // Under the lock: the same, after mending what a writer that died left, where the
  // format knows how.
  [[nodiscard]] virtual BaseCheck ReadUnderLock() = 0;
  [[nodiscard]] virtual bool HasRoomForOneMore() const = 0;
  // Under the lock, after ReadUnderLock.
  [[nodiscard]] virtual AppendResult Append(const NewMessage& message) = 0;
  // Under the lock, after ReadUnderLock: the MSGIDs of at most `most` newest messages.
  virtual void VisitNewestMessageIds(size_t most, const MessageIdVisitor& visit) = 0;
};

[[nodiscard]] std::unique_ptr<AreaBackend> SquishBackend(std::unique_ptr<BaseIo> io);
[[nodiscard]] std::unique_ptr<AreaBackend> JamBackend(std::unique_ptr<JamIo> io);
[[nodiscard]] std::unique_ptr<AreaBackend> MsgBackend(std::unique_ptr<MsgIo> io);

}  // namespace vuno::msgbase
