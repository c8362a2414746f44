// BaseIo over the two platform files of a Squish base.
#include "posting/msgbase/base_files.h"

#include <utility>

#include "platform/squish_file.h"

namespace vuno::msgbase {

namespace {

// Opens the data and the index file of a base and wraps the pair in a BaseIo that passes reads,
// writes, truncations and syncs on to the file asked for. OpenBaseFiles takes the data file first,
// then the index, and hands both to the wrapper, which owns them from then on. One lock, on the
// first byte of the data file, stands for the pair; the index file itself is not locked.
class FileBaseIo : public BaseIo {
 public:
  FileBaseIo(std::unique_ptr<platform::SquishFile> data,
             std::unique_ptr<platform::SquishFile> index, std::chrono::milliseconds lock_wait)
      : data_(std::move(data)), index_(std::move(index)), lock_wait_(lock_wait) {}

  bool Read(BaseFile file, uint64_t offset, unsigned char* dst, size_t n) override {
    // A short read counts as a failure, so a caller never works on a partly filled buffer
    // believing it whole.
    return Of(file).ReadAt(offset, dst, n) == n;
  }
  bool Write(BaseFile file, uint64_t offset, const unsigned char* src, size_t n) override {
    return Of(file).WriteAt(offset, src, n);
  }
  std::optional<uint64_t> Size(BaseFile file) override { return Of(file).Size(); }
  bool Truncate(BaseFile file, uint64_t size) override { return Of(file).Truncate(size); }
  bool Sync(BaseFile file) override { return Of(file).Sync(); }

  LockResult Lock() override {
    switch (data_->LockFirstByte(lock_wait_)) {
      case platform::SquishFile::LockResult::kLocked:
        return LockResult::kLocked;
      case platform::SquishFile::LockResult::kBusy:
        return LockResult::kBusy;
      case platform::SquishFile::LockResult::kFailed:
        break;
    }
    return LockResult::kFailed;
  }
  void Unlock() override { data_->UnlockFirstByte(); }

 private:
  platform::SquishFile& Of(BaseFile file) { return file == BaseFile::kData ? *data_ : *index_; }

  std::unique_ptr<platform::SquishFile> data_;
  std::unique_ptr<platform::SquishFile> index_;
  std::chrono::milliseconds lock_wait_;
};

// Opens `base_path` + `upper`, or + `lower` when no file of the first name exists.
std::unique_ptr<platform::SquishFile> OpenEitherCase(const std::string& base_path,
                                                     const char* upper, const char* lower,
                                                     std::string* opened, BaseFilesError* error) {
  *opened = base_path + upper;
  bool not_found = false;
  auto file = platform::SquishFile::Open(*opened, &not_found);
  // The second spelling is tried only when the first name is missing. A file that exists but
  // cannot be opened ends the search with kCannotOpen, so its lower-case twin is not used in its
  // place.
  if (file == nullptr && not_found) {
    auto second = platform::SquishFile::Open(base_path + lower, &not_found);
    if (second != nullptr) *opened = base_path + lower;
    file = std::move(second);
  }
  if (file == nullptr) *error = not_found ? BaseFilesError::kNotFound : BaseFilesError::kCannotOpen;
  return file;
}

}  // namespace

OpenedBaseFiles OpenBaseFiles(const std::string& base_path, std::chrono::milliseconds lock_wait) {
  OpenedBaseFiles result;
  auto data = OpenEitherCase(base_path, ".SQD", ".sqd", &result.data_path, &result.error);
  // Without a data file the index is not tried: io stays null and index_path empty.
  if (data == nullptr) return result;
  auto index = OpenEitherCase(base_path, ".SQI", ".sqi", &result.index_path, &result.error);
  if (index == nullptr) return result;
  result.io = std::make_unique<FileBaseIo>(std::move(data), std::move(index), lock_wait);
  return result;
}

}  // namespace vuno::msgbase
