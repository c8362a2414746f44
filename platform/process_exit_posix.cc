#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "platform/fresh_file.h"
#include "platform/output_file.h"
#include "platform/process_exit.h"

namespace vuno::platform {

namespace {
std::atomic<OutOfMemoryEnd> out_of_memory_end{nullptr};
}  // namespace

void SetOutOfMemoryEnd(OutOfMemoryEnd end) { out_of_memory_end.store(end); }

void EndForWantOfMemory() {
  if (const OutOfMemoryEnd end = out_of_memory_end.load()) end();
  std::abort();
}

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
