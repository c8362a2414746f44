#include "run/posting_step.h"

namespace vuno::run {

void PostRanking(RunState& state) {
  (void)ParseOriginAddress(state.settings.Address);
}

}  // namespace vuno::run
