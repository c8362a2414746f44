/*
 * Selects the sequential profile and gives the run no posting step.
 */
#include "run/program.h"

namespace vuno::run {

const BuildProfile& ProgramProfile() { return kSequentialProfile; }
PostingStep ProgramPostingStep() { return nullptr; }

}  // namespace vuno::run
