// BaseIo over the two platform files of a Squish base.
#include "posting/msgbase/squish/base_files.h"

#include <utility>

namespace vuno::msgbase {

namespace {

// Carries each BaseIo call to one of two owned platform files, picked by Of. OpenBaseFiles builds
// it only once both files are open, so a null io tells the caller that opening failed.
class FileBaseIo : public BaseIo {
 public:
  FileBaseIo(std::unique_ptr<platform::SquishFile> data,
             std::unique_ptr<platform::SquishFile> index, std::chrono::milliseconds lock_wait)
      : data_(std::move(data)), index_(std::move(index)), lock_wait_(lock_wait) {}

  bool Read(BaseFile file, uint64_t offset, unsigned char* dst, size_t n) override {
    // A short read, as at the end of the file, counts as failure.
    return Of(file).ReadAt(offset, dst, n) == n;
  }
  bool Write(BaseFile file, uint64_t offset, const unsigned char* src, size_t n) override {
    return Of(file).WriteAt(offset, src, n);
  }
  std::optional<uint64_t> Size(BaseFile file) override { return Of(file).Size(); }
  bool Truncate(BaseFile file, uint64_t size) override { return Of(file).Truncate(size); }
  bool Sync(BaseFile file) override { return Of(file).Sync(); }

  // One lock on the data file stands for the pair; the index is never locked itself.
  LockResult Lock() override { return LockFirstByte(*data_, lock_wait_); }
  void Unlock() override { data_->UnlockFirstByte(); }

 private:
  platform::SquishFile& Of(BaseFile file) { return file == BaseFile::kData ? *data_ : *index_; }

  std::unique_ptr<platform::SquishFile> data_;
  std::unique_ptr<platform::SquishFile> index_;
  std::chrono::milliseconds lock_wait_;
};

}  // namespace

OpenedBaseFiles OpenBaseFiles(const std::string& base_path, std::chrono::milliseconds lock_wait) {
  OpenedBaseFiles result;
  // The index goes with the data file: a newer lower-case data file takes its own index.
  const bool lower_first = LowerSpellingIsNewer(base_path, ".SQD", ".sqd");
  // The preference only sets the order: with a newer .sqd but only an .SQI present, the pair
  // opened is .sqd and .SQI.
  auto data = OpenEitherSpelling(base_path, ".SQD", ".sqd", lower_first, &result.data_path, &result.error);
  if (data == nullptr) return result;
  auto index = OpenEitherSpelling(base_path, ".SQI", ".sqi", lower_first, &result.index_path, &result.error);
  // Returning here releases the data file already opened, while data_path stays filled in for the
  // caller.
  if (index == nullptr) return result;
  result.io = std::make_unique<FileBaseIo>(std::move(data), std::move(index), lock_wait);
  return result;
}

}  // namespace vuno::msgbase
