// The two console streams, unbuffered: every call reaches the terminal at once
// and whole, from any thread.
#pragma once

#include <string_view>

namespace vuno::platform {

void WriteStandardOutput(std::string_view text);
void WriteStandardError(std::string_view text);

}  // namespace vuno::platform
