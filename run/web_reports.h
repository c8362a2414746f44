// The HTML page and the JSON document of the run, built beside the ranking and the
// statistics writers and written once those have ended and their files are safe. A file that cannot be written is reported on the
// console and in the log; the run goes on.
#pragma once

#include "run/run_state.h"

namespace vuno::run {

// True when HtmlFile or JsonFile is set: only then does the scan gather the extra tally.
bool WebReportsWanted(const Settings& settings);

// Builds the page and the document asked for, from the sorted writers, the roster,
// the day table and the extra tally of `state`: a job beside the report writers.
void PrepareWebReports(RunState& state);

// Writes the files built by PrepareWebReports.
void WriteWebReports(RunState& state);

}  // namespace vuno::run
