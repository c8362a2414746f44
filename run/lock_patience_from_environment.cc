// Linked only into the test builds of the programs, never installed.
#include <cstdlib>
#include <string>

#include "run/lock_patience.h"

namespace vuno::run {

std::chrono::milliseconds ProgramLockPatience() {
  const char* wanted = std::getenv("VUNO_TEST_LOCK_PATIENCE_MS");
  if (wanted == nullptr) return std::chrono::seconds(30);
  return std::chrono::milliseconds(std::strtoll(wanted, nullptr, 10));
}

}  // namespace vuno::run
