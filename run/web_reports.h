// The HTML page and the JSON document of the run, built beside the ranking and the
// statistics writers and written once those have ended and their files are safe. A file that cannot be written is reported on the
// console and in the log; the run goes on.
#pragma once

#include "run/run_state.h"

namespace vuno::run {

// True when HtmlFile or JsonFile is set: only then does the scan gather the extra tally.
bool WebReportsWanted(const Settings& settings);

// The figures of the page and the document that do not depend on the writers' order,
// from the roster, the day table and the extra tally of `state`: a job beside the
// sort, once the roster has been read.
void GatherWebScanFigures(RunState& state);

// The parts of the page and the document that show those figures: a job beside the
// report writers, after GatherWebScanFigures.
void BuildWebScanParts(RunState& state);

// Adds the writers' figures, from the sorted writers, and builds the parts of the page
// and the document that show them: a job beside the report writers and
// BuildWebScanParts, after GatherWebScanFigures.
void PrepareWebReports(RunState& state);

// Puts the parts together and writes the files asked for.
void WriteWebReports(RunState& state);

}  // namespace vuno::run
