// WriteLastRun: the time of this run written into the configuration as the six
// last-run lines, at the StartLog position or at the end of the file. The old
// block there is replaced whole, so the lines around it stay byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/local_time.h"
#include "messages/catalogue.h"
#include "platform/input_file.h"

namespace vuno::run {

// The file's line end: CR LF when its first line end is CR LF, LF otherwise.
std::string_view LineEndOf(std::string_view file);

// The six lines for `t`, each ended by `line_end`.
std::string LastRunBlock(const messages::Catalogue& texts, const LocalTime& t,
                         std::string_view line_end);

// The configuration `file` with its last-run block replaced by one for `t`:
// at `start_log` (0: no StartLog line) the run of up to six lines that begin with
// a last-run key is replaced, or the block is inserted when there is none;
// without StartLog the block is appended, on a line of its own.
std::string RewriteLastRun(std::string_view file, int64_t start_log,
                           const messages::Catalogue& texts, const LocalTime& t);

// Reads the configuration through `config` (opened for reading and writing as
// `path`), rewrites it and stores the result. False when the time could not be
// stored: a read-only stream, or a store that failed and left the file as it was.
[[nodiscard]] bool WriteLastRun(platform::InputFile& config, const std::string& path, int64_t start_log,
                                const messages::Catalogue& texts, const LocalTime& t);

}  // namespace vuno::run
