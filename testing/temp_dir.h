// TempDir: a fresh directory per test under $TMPDIR (or /tmp), removed with everything
// in it when the object goes away. File names are relative to the directory.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "testing/bytes.h"

namespace vuno::testing {

class TempDir {
 public:
  // Creates the directory; throws std::runtime_error when it cannot.
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The directory's absolute path, without a trailing slash.
  const std::string& path() const { return path_; }
  // path() + "/" + name.
  std::string Path(std::string_view name) const;

  // Writes (replaces) a file, creating missing parent directories of `name`. Throws
  // std::runtime_error when the file cannot be written.
  void WriteFile(std::string_view name, std::string_view bytes) const;
  void WriteFile(std::string_view name, const Bytes& bytes) const;
  // Makes a subdirectory (and its parents).
  void MakeDir(std::string_view name) const;
  // The whole file, binary; throws std::runtime_error when it cannot be read.
  std::string ReadFile(std::string_view name) const;
  Bytes ReadBytes(std::string_view name) const;
  bool Exists(std::string_view name) const;
  // Sets the file's modification (and access) time to `seconds` since 1970. Throws
  // std::runtime_error when it cannot.
  void SetModifiedTime(std::string_view name, int64_t seconds) const;
  // The names in the directory (or its subdirectory `name`), those beginning with
  // "." left out.
  std::set<std::string> Names(std::string_view name = {}) const;

 private:
  std::string path_;
};

}  // namespace vuno::testing
