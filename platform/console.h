// The two console streams, unbuffered: every call reaches the terminal at once
// and whole, from any thread.
#pragma once

#include <string_view>

namespace vuno::platform {

// False when the text could not be written whole (a closed pipe, a full disk).
bool WriteStandardOutput(std::string_view text);
bool WriteStandardError(std::string_view text);

// Opens /dev/null on any of descriptors 0, 1 and 2 that the caller left closed, so
// that no file the run opens later (vuno.cfg among them) can take one of those
// numbers and receive console text. Called first thing.
void SecureStandardStreams();

// A write that fails (to a console pipe whose reader has gone, or past the file size
// limit of `ulimit -f`) comes back as an error the run reports, as on a full disk,
// instead of a signal that ends the run half way, its files unflushed.
void KeepWriteFailuresAsErrors();

}  // namespace vuno::platform
