// The suffix spellings and the lock over the platform files.
#include "posting/msgbase/base_opening.h"

#include <utility>

#include "common/newer_spelling.h"
#include "platform/file_facts.h"

namespace vuno::msgbase {

// Opens one file of a base under either spelling of its suffix, tells which spelling is the newer,
// and maps the platform's lock answer to the one the writers use. The order of the two spellings
// is the caller's choice, passed as a flag.
LockResult LockFirstByte(platform::SquishFile& file, std::chrono::milliseconds wait) {
  switch (file.LockFirstByte(wait)) {
    case platform::SquishFile::LockResult::kLocked:
      return LockResult::kLocked;
    case platform::SquishFile::LockResult::kBusy:
      return LockResult::kBusy;
    case platform::SquishFile::LockResult::kFailed:
      break;
  }
  return LockResult::kFailed;
}

std::unique_ptr<platform::SquishFile> OpenEitherSpelling(const std::string& base_path, const char* upper,
                                                         const char* lower, bool lower_first,
                                                         std::string* opened, BaseFilesError* error) {
  // With base path "echo", ".SQD", ".sqd" and lower_first set, echo.sqd is tried first and
  // echo.SQD second.
  const std::string first = base_path + (lower_first ? lower : upper);
  const std::string second = base_path + (lower_first ? upper : lower);
  *opened = first;
  bool not_found = false;
  auto file = platform::SquishFile::Open(first, &not_found);
  if (file == nullptr && not_found) {
    auto other = platform::SquishFile::Open(second, &not_found);
    if (other != nullptr) *opened = second;
    file = std::move(other);
  }
  if (file == nullptr) *error = not_found ? BaseFilesError::kNotFound : BaseFilesError::kCannotOpen;
  return file;
}

bool LowerSpellingIsNewer(const std::string& base_path, const char* upper, const char* lower) {
  const std::string upper_name = base_path + upper;
  const std::string lower_name = base_path + lower;
  // The result is told by address, not by text: NewerSpelling must hand back a reference to one of
  // the two names passed in, and a copy would never match.
  return &NewerSpelling(upper_name, lower_name, platform::PlainFileModifiedTime) == &lower_name;
}

}  // namespace vuno::msgbase
