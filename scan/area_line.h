// One entry of the area list turned into the base path of a Squish area.
#pragma once

#include <string>
#include <string_view>

namespace vuno::scan {

// `piece` is one piece of the list as the text reader delivers it (line end
// included when it was read). Leading spaces are skipped; the trailing clean-up
// walks back from the end and cuts at every byte that is not printable, looking
// at no more than the last three bytes of what remains, and never at the first
// byte; a line shorter than three bytes stays as it is, line end and all.
std::string AreaBasePath(std::string_view piece);

}  // namespace vuno::scan
