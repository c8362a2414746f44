// WriteLastRun: the time of this run written into the configuration as the six
// last-run lines, at the StartLog position or at the end of the file. The old
// block there is replaced whole, so the lines around it stay byte for byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/local_time.h"
#include "messages/catalogue.h"
#include "platform/input_file.h"
#include "run/build_profile.h"
#include "run/settings.h"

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

// The configuration as it is now, `now`, with the time `t` stored in it, where the
// run read `at_start` when it began: a sysop who edited the file during the run keeps
// the edit. StartLog is looked for in `now` as the configuration reader finds it; when
// the edit changed a last-run value or took SetAuto out, the sysop's values stand and
// nothing is returned. For bytes that did not change, the result is RewriteLastRun's.
std::optional<std::string> MergeLastRun(std::string_view now, const Settings& at_start,
                                        const BuildProfile& profile, const messages::Catalogue& texts,
                                        const LocalTime& t);

// Reads the configuration again through `config` (opened for reading and writing as
// `path`) just before the time is stored, merges and stores the result. False when the
// time could not be stored: a read-only stream, an edit that keeps the sysop's values,
// or a store that failed and left the file as it was.
[[nodiscard]] bool WriteLastRun(platform::InputFile& config, const std::string& path, const Settings& at_start,
                                const BuildProfile& profile, const messages::Catalogue& texts,
                                const LocalTime& t);

}  // namespace vuno::run
