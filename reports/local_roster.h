// LocalRoster: the user names of the board's own user file USER.BBS, in file order,
// and the reader that fills it from the file's bytes. Every record is kept, however
// many the board has. Filled once, read-only afterwards.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/byte_source.h"

namespace vuno::reports {

class LocalRoster {
 public:
  // A name as it stands in its record: the bytes before the first NUL, at most 36.
  void Add(std::string_view name) { names_.emplace_back(name); }

  size_t count() const { return names_.size(); }
  bool empty() const { return names_.empty(); }
  const std::vector<std::string>& names() const { return names_; }

 private:
  std::vector<std::string> names_;
};

// Reads every user name of USER.BBS from `source`. Records are 240 bytes, or 460 when
// the first record says so (its byte 161 holds 23). A record counts when its 36-byte
// name field is there in full, so a trailing piece of at least 36 bytes adds a name
// and a shorter one does not. A failed or short read ends the file there.
[[nodiscard]] LocalRoster ReadLocalRoster(ByteSource& source);

}  // namespace vuno::reports
