/*
 * Does the MsgIo steps on a real directory with POSIX calls. The area is kept as a path, not as an
 * open descriptor, and fresh_ carries the new file from WriteFresh through LinkFresh to Finish,
 * which is the order the calls need. The data is synced before a message name exists, and the
 * directory after it.
 */
#include "posting/msgbase/msg/msg_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fd_io.h"
#include "platform/fresh_file.h"
#include "platform/input_file.h"
#include "platform/message_directory.h"

namespace vuno::msgbase {

namespace {

class FileMsgIo : public MsgIo {
 public:
  explicit FileMsgIo(std::string directory) : directory_(std::move(directory)) {}

  std::optional<std::vector<std::string>> List() override {
    const std::unique_ptr<MessageDirectory> listing =
        platform::OpenMessageDirectory(directory_, platform::BirthTimes::kNone);
    if (listing == nullptr) return std::nullopt;
    return listing->names();
  }

  std::optional<std::vector<unsigned char>> Read(const std::string& name, size_t n) override {
    // Only a plain file is opened: a FIFO or a device under a message's name must not
    // be touched.
    const std::string path = Path(name);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const std::unique_ptr<platform::InputFile> file =
        platform::InputFile::Open(path, platform::InputFile::Kind::kRegularOnly);
    if (file == nullptr) return std::nullopt;
    std::vector<unsigned char> bytes(n);
    // A file shorter than n gives only the bytes it has: 300 bytes with n at 8192 give 300.
    bytes.resize(file->ReadAt(0, bytes.data(), n));
    return bytes;
  }

  bool WriteFresh(std::span<const unsigned char> bytes) override {
    // Mode 0666 less the umask, as other writers make messages, so that the tosser's
    // user may mark the message sent.
    fresh_ = std::make_unique<platform::FreshFile>(Path("vuno-post"), 0666);
    // Stops at the first step that fails. The fsync comes before any link, so that a message name
    // does not reach the disk ahead of the bytes.
    if (fresh_->fd() < 0 ||
        !platform::WriteAll(fresh_->fd(), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) ||
        ::fsync(fresh_->fd()) != 0) {
      fresh_.reset();
      return false;
    }
    return true;
  }

  Link LinkFresh(const std::string& name) override {
    // No fresh file: WriteFresh failed or has not run, or Finish has dropped it.
    if (fresh_ == nullptr) return Link::kFailed;
    switch (fresh_->LinkTo(Path(name))) {
      case platform::FreshFile::Link::kLinked: return Link::kLinked;
      case platform::FreshFile::Link::kTaken: return Link::kTaken;
      case platform::FreshFile::Link::kFailed: break;
    }
    return Link::kFailed;
  }

  bool Finish() override {
    // Goes first, so that the one fsync below covers both the new message name and the removal of
    // the fresh one.
    fresh_.reset();
    const int fd = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
  }

 private:
  std::string Path(const std::string& name) const {
    // Both area and area/ give area/2.msg.
    return directory_.empty() || directory_.back() == '/' ? directory_ + name : directory_ + "/" + name;
  }

  std::string directory_;
  std::unique_ptr<platform::FreshFile> fresh_;
};

}  // namespace

bool IsMsgDirectory(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::unique_ptr<MsgIo> OpenMsgDirectory(const std::string& path) {
  if (!IsMsgDirectory(path)) return nullptr;
  return std::make_unique<FileMsgIo>(path);
}

}  // namespace vuno::msgbase
