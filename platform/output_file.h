// Buffered output files (log, reports, bulletin). Each Write reaches the file whole,
// also when several threads write the same file. Every open file is known to the
// process exit path, which flushes and closes it, so no thread can leave a file
// half written when the process ends.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace vuno::platform {

class OutputFile {
 public:
  enum class Mode { kCreate, kAppend };

  // Opens `path` for writing (created or emptied) or appending. Null on failure.
  static std::unique_ptr<OutputFile> Open(const std::string& path, Mode mode);

  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Write errors are not reported: the reports are best effort once opened.
  void Write(std::string_view bytes);
  // Flushes and closes; later writes are dropped.
  void Close();

  // Flushes and closes every open output file. Called by the process exit path.
  static void CloseAll();

 private:
  explicit OutputFile(int fd);
  void FlushLocked();
  void CloseLocked();

  std::mutex mutex_;
  int fd_;
  std::string buffer_;
  OutputFile* prev_ = nullptr;  // registry of open files
  OutputFile* next_ = nullptr;
};

}  // namespace vuno::platform
