// Writer names come from messages written anywhere on the network; these turn one
// into text that is safe in vuno's outputs. Matching always uses the name as read.
#pragma once

#include <string>
#include <string_view>

namespace vuno::reports {

// The name for USER.LST (and so the posted message): every byte below 0x20 and the
// byte 0x7F becomes '?', so a name can never break a line or start a control line.
std::string ListName(std::string_view name);

// The name for the MECCA bulletin: ListName, then every '[' doubled, which MECCA shows
// as one '[' instead of opening a token.
std::string MeccaName(std::string_view name);

}  // namespace vuno::reports
