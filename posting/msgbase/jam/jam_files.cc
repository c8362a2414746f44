// JamIo over the three platform files of a JAM base; the last-read file is not touched.
#include "posting/msgbase/jam/jam_files.h"

#include <array>
#include <utility>

#include "platform/file_facts.h"

namespace vuno::msgbase {

namespace {

// Owns the three open files and forwards each call to the one that the JamFile value selects.
class FileJamIo : public JamIo {
 public:
  FileJamIo(std::array<std::unique_ptr<platform::SquishFile>, 3> files, std::chrono::milliseconds lock_wait)
      : files_(std::move(files)), lock_wait_(lock_wait) {}

  bool Read(JamFile file, uint64_t offset, unsigned char* dst, size_t n) override {
    // A short read, as at the end of the file, counts as failure, which keeps the all-or-nothing
    // promise of JamIo::Read.
    return Of(file).ReadAt(offset, dst, n) == n;
  }
  bool Write(JamFile file, uint64_t offset, const unsigned char* src, size_t n) override {
    return Of(file).WriteAt(offset, src, n);
  }
  std::optional<uint64_t> Size(JamFile file) override { return Of(file).Size(); }
  bool Truncate(JamFile file, uint64_t size) override { return Of(file).Truncate(size); }
  bool Sync(JamFile file) override { return Of(file).Sync(); }
  // Lock and Unlock both act on the header file, so one lock stands for all three files.
  LockResult Lock() override { return LockFirstByte(Of(JamFile::kHeader), lock_wait_); }
  void Unlock() override { Of(JamFile::kHeader).UnlockFirstByte(); }

 private:
  // The enum value is the array index: the order of JamFile must match files[0] to files[2] in
  // OpenJamFiles.
  platform::SquishFile& Of(JamFile file) { return *files_[static_cast<size_t>(file)]; }

  std::array<std::unique_ptr<platform::SquishFile>, 3> files_;  // in JamFile order
  std::chrono::milliseconds lock_wait_;
};

}  // namespace

// Opens nothing: a readable modification time under either spelling is the proof of existence.
bool JamHeaderExists(const std::string& base_path) {
  return platform::ModifiedTime(base_path + ".JHR").has_value() ||
         platform::ModifiedTime(base_path + ".jhr").has_value();
}

OpenedJamFiles OpenJamFiles(const std::string& base_path, std::chrono::milliseconds lock_wait) {
  OpenedJamFiles result;
  // The text and index files go with the header file's spelling.
  const bool lower_first = LowerSpellingIsNewer(base_path, ".JHR", ".jhr");
  std::array<std::unique_ptr<platform::SquishFile>, 3> files;
  files[0] = OpenEitherSpelling(base_path, ".JHR", ".jhr", lower_first, &result.header_path, &result.error);
  // Each early return leaves `io` null, and the files opened so far are released with the local
  // array.
  if (files[0] == nullptr) return result;
  // Takes the text and index paths, which are not reported, so header_path still names the header
  // file when one of those fails to open.
  std::string other;
  files[1] = OpenEitherSpelling(base_path, ".JDT", ".jdt", lower_first, &other, &result.error);
  if (files[1] == nullptr) return result;
  files[2] = OpenEitherSpelling(base_path, ".JDX", ".jdx", lower_first, &other, &result.error);
  if (files[2] == nullptr) return result;
  result.io = std::make_unique<FileJamIo>(std::move(files), lock_wait);
  return result;
}

}  // namespace vuno::msgbase
