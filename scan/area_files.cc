/*
 * Tries one suffix pair per file format and stops at the first that opens, so a Squish file hides
 * a JAM base of the same name. A Squish file that exists but does not open still leads on to JAM.
 */
#include "scan/area_files.h"

namespace vuno::scan {

namespace {

// Opens `base` + one of the two suffixes: the newer spelling first, the other when no
// file of the first name exists.
std::unique_ptr<ByteSource> OpenEitherSpelling(const std::string& base, const char* upper,
                                               const char* lower, const DataFileOpener& open,
                                               const ModifiedTimeReader& modified_time,
                                               std::string& opened) {
  const std::string upper_name = base + upper;
  const std::string lower_name = base + lower;
  const std::string& first = NewerSpelling(upper_name, lower_name, modified_time);
  // Comparing addresses needs NewerSpelling to return a reference to one of its arguments, not a
  // copy.
  const std::string& second = &first == &upper_name ? lower_name : upper_name;
  opened = first;
  bool not_found = false;
  std::unique_ptr<ByteSource> file = open(first, &not_found);
  // A first spelling that exists but fails to open ends the search with null, so the other copy is
  // not read in its place.
  if (file || !not_found) return file;
  file = open(second, &not_found);
  if (file) opened = second;
  return file;
}

}  // namespace

OpenedAreaFile OpenAreaFile(const std::string& base, const DataFileOpener& open,
                            const ModifiedTimeReader& modified_time, const MessageDirectoryOpener& open_directory) {
  OpenedAreaFile result;
  result.file = OpenEitherSpelling(base, ".SQD", ".sqd", open, modified_time, result.path);
  if (result.file) return result;
  std::string jam_path;
  std::unique_ptr<ByteSource> jam =
      OpenEitherSpelling(base, ".JHR", ".jhr", open, modified_time, jam_path);
  if (jam) {
    result.file = std::move(jam);
    result.path = std::move(jam_path);
    result.format = BaseFormat::kJam;
    return result;
  }
  // Calling an empty std::function would throw.
  if (open_directory) {
    result.directory = open_directory(base);
    if (result.directory) {
      // "mail/net" becomes "mail/net/"; the empty() test comes first because back() on an empty
      // string is undefined.
      result.path = base.empty() || base.back() != '/' ? base + "/" : base;
      result.format = BaseFormat::kMsg;
      return result;
    }
  }
  // Replaces the spelling tried first, which may be ".sqd".
  result.path = base + ".SQD";
  return result;
}

}  // namespace vuno::scan
