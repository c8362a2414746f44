// The ranking the previous run left in USER.LST, read before this run writes it anew,
// so the web reports can show how each place moved.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/byte_source.h"

namespace vuno::reports {

class PreviousRanking {
 public:
  // The places of the "  NNNN => name" lines of `text`, the first line 1. Other lines
  // take no place; a last line without its line end (a file cut short) is left out.
  static PreviousRanking Parse(std::string_view text);
  // The same from a file of at most kMaxBytes bytes (more is not a ranking vuno
  // wrote); none from a file that cannot be read.
  static PreviousRanking Read(ByteSource& file);
  static constexpr uint64_t kMaxBytes = uint64_t{16} << 20;

  // The place of `list_name` (a name as USER.LST writes it), if it had one.
  std::optional<uint64_t> PlaceOf(std::string_view list_name) const;
  size_t size() const { return places_.size(); }

 private:
  std::unordered_map<std::string, uint64_t> places_;
};

}  // namespace vuno::reports
