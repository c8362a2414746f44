// Every exit code a vuno program can end with. Only the run sequence chooses one.
#pragma once

namespace vuno {

enum class ExitCode : int {
  kCompleted = 0,
  kInformationNotWritten = 1,  // --help or --version could not write its answer
  kBadSwitch = 2,              // a switch of the command line cannot stand; nothing was done
  kAreaOpenFailedStop = 64,    // an area's data file could not be opened under StopOnError
  kAnotherRunWorking = 75,     // another run held the board's lock for the whole wait
  kEchoAreaOpenFailed = 101,   // posting: the echo area cannot be opened
  kPostingOutOfMemory = 102,   // posting: no memory for the message text
  kNoMemory = 128,             // no memory: for the day table at start, or for the tally later
  kMessageCreateFailed = 193,  // posting: no new message can be opened
  kNoAreaList = 251,           // the area list cannot be opened
  kOutputOpenFailed = 253,     // log, MSG.LST, USER.LST or the bulletin cannot be opened
};

}  // namespace vuno
