// The HTML page and the JSON document of the run, written once the ranking and the
// statistics writers have ended. A file that cannot be written is reported on the
// console and in the log; the run goes on.
#pragma once

#include "run/run_state.h"

namespace vuno::run {

// True when HtmlFile or JsonFile is set: only then does the scan gather the extra tally.
bool WebReportsWanted(const Settings& settings);

// Writes the files asked for, from the sorted writers, the roster, the day table and
// the extra tally of `state`.
void WriteWebReports(RunState& state);

}  // namespace vuno::run
