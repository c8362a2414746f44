// The names of fresh files, "<target>.new-<pid>-<serial>-<attempt>", and the clean-up of
// those that a process killed outright (SIGKILL, a power cut) left behind: the next
// process that makes a fresh file for the same target removes them.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace vuno::platform {

std::string FreshFileName(const std::string& target, pid_t pid, unsigned serial, unsigned attempt);

// The process that made `name` as a fresh file of the file named `target_name` (both
// names without their folder); empty when `name` is not exactly of that form.
std::optional<pid_t> FreshFileMaker(std::string_view name, std::string_view target_name);

// Removes the plain files beside `target` that are fresh files of it made by a process
// that no longer exists. A process that still exists (this one, or another run's)
// keeps its file; nothing else in the folder is touched.
void RemoveAbandonedFreshFiles(const std::string& target);

}  // namespace vuno::platform
