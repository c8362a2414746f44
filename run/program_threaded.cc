/*
 * Selects the threaded profile and makes PostRanking the posting step.
 */
#include "run/posting_step.h"
#include "run/program.h"

namespace vuno::run {

const BuildProfile& ProgramProfile() { return kThreadedProfile; }
PostingStep ProgramPostingStep() { return &PostRanking; }

}  // namespace vuno::run
