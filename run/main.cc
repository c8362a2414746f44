// Entry point of the four vuno programs. Which program it is (language, threads,
// posting) is decided by the files linked beside it.
#include "messages/catalogue.h"
#include "platform/system_clock.h"
#include "run/build_profile.h"
#include "run/lock_patience.h"
#include "run/program.h"
#include "run/run_sequence.h"

int main(int argc, char** argv) {
  vuno::platform::SystemClock clock;
  vuno::run::RunProgram(argc, argv,
                        {vuno::messages::ProgramCatalogue(), vuno::run::ProgramProfile(),
                         vuno::run::ProgramPostingStep(), clock, VUNO_PROGRAM_NAME, VUNO_VERSION,
                         vuno::run::ProgramLockPatience()});
}
