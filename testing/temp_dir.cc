// Temporary test directories made with mkdtemp so parallel test processes never share one.
#include "testing/temp_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace vuno::testing {

namespace fs = std::filesystem;

// Makes a directory with a unique name, keeps its path in path_, and builds every other operation
// on that path through Path or on path_ itself. The constructor and the writing and reading
// methods throw when they fail, so a test stops at the cause; Exists and Names answer false or an
// empty set instead. The destructor removes the whole tree, so files must be read before the
// object goes out of scope.
TempDir::TempDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string root = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  // mkdtemp replaces the six X characters in place, which is why the template is copied into a
  // writable buffer ending in NUL.
  std::string templ = root + "/vuno_test_XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) throw std::runtime_error("TempDir: mkdtemp failed under " + root);
  std::error_code ec;
  // A relative TMPDIR would stop matching if the process changed its working directory, hence the
  // absolute path.
  const fs::path made = fs::absolute(fs::path(buf.data()), ec);
  path_ = ec ? std::string(buf.data()) : made.string();
}

TempDir::~TempDir() {
  std::error_code ec;
  // The overload with an error code is used because a destructor must not throw; a failed removal
  // is ignored.
  fs::remove_all(path_, ec);
}

std::string TempDir::Path(std::string_view name) const { return path_ + "/" + std::string(name); }

void TempDir::WriteFile(std::string_view name, std::string_view bytes) const {
  const fs::path p = Path(name);
  std::error_code ec;
  // The error is not looked at here: without the parent directory the open fails, and the test
  // after close reports it.
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a write error that appears only then is still seen by the check
  // below.
  out.close();
  if (!out) throw std::runtime_error("TempDir: cannot write " + p.string());
}

void TempDir::WriteFile(std::string_view name, const Bytes& bytes) const {
  WriteFile(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void TempDir::MakeDir(std::string_view name) const {
  std::error_code ec;
  // An existing directory is not an error here.
  fs::create_directories(Path(name), ec);
  if (ec) throw std::runtime_error("TempDir: cannot make " + Path(name));
}

std::string TempDir::ReadFile(std::string_view name) const {
  std::ifstream in(Path(name), std::ios::binary);
  if (!in) throw std::runtime_error("TempDir: cannot read " + Path(name));
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes TempDir::ReadBytes(std::string_view name) const { return ToBytes(ReadFile(name)); }

bool TempDir::Exists(std::string_view name) const {
  std::error_code ec;
  return fs::exists(Path(name), ec);
}

void TempDir::SetModifiedTime(std::string_view name, int64_t seconds) const {
  const struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  if (::utimensat(AT_FDCWD, Path(name).c_str(), times, 0) != 0) {
    throw std::runtime_error("cannot set the time of " + Path(name));
  }
}

}  // namespace vuno::testing

namespace vuno::testing {

// A directory that cannot be opened gives an empty set, the same as an empty one.
std::set<std::string> TempDir::Names(std::string_view name) const {
  std::set<std::string> names;
  DIR* dir = ::opendir((name.empty() ? path_ : Path(name)).c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] != '.') names.insert(entry->d_name);
  }
  ::closedir(dir);
  return names;
}

}  // namespace vuno::testing
