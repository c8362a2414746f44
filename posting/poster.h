// PostRankingMessage: USER.LST posted as one message into the echo area, through the
// message-base layer's eight operations in their order. Prints nothing: the result says
// what the caller reports.
#pragma once

#include <optional>
#include <string>

#include "common/charset.h"
#include "common/local_time.h"
#include "messages/catalogue.h"
#include "posting/message_parts.h"

namespace vuno::posting {

struct PostingRequest {
  std::string area_path;     // the EchoArea base path
  Origin origin;             // from the Address text
  std::string address;       // the Address text as configured
  std::string ranking_path;  // USER.LST
  std::optional<Charset> charset;  // the configured character set of the names, if any
};

struct PostingResult {
  enum class Status {
    kPosted,             // written, and confirmed on disk
    kAreaOpenFailed,     // the echo area cannot be opened
    kOutOfMemory,        // no room for the message text
    kMessageOpenFailed,  // no new message can be opened (lock not had, base turned unsound)
    kMessageWriteFailed, // the write failed (full disk, 4 GiB reached) and was undone,
                         // or the system did not confirm it reached the disk
  };
  Status status = Status::kPosted;
  bool ranking_missing = false;  // USER.LST could not be opened: the "not found" text went out
};

[[nodiscard]] PostingResult PostRankingMessage(const PostingRequest& request,
                                               const messages::Catalogue& texts, Clock& clock);

}  // namespace vuno::posting
