#include <unistd.h>

#include <mutex>

#include "platform/fresh_file.h"
#include "platform/output_file.h"
#include "platform/process_exit.h"

namespace vuno::platform {

void EndProcess(ExitCode code) {
  // A second thread that ends the process at the same moment waits here and never
  // returns: the first one's _exit takes it down.
  static std::mutex ending;
  ending.lock();
  OutputFile::CloseAll();
  // A fresh file that was not renamed yet (another thread's) would stay behind.
  RemoveFreshFiles();
  // _exit, not exit: static destructors must not run while workers may still run.
  ::_exit(static_cast<int>(code));
}

}  // namespace vuno::platform
