// Buffered output files (log, reports, bulletin). Each Write reaches the file whole,
// also when several threads write the same file. Every open file is known to the
// process exit path, which flushes and closes it, so no thread can leave a file
// half written when the process ends. The first write, flush or close that fails is
// remembered, so the run can tell a full disk from a report that was written.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace vuno::platform {

class OutputFile {
 public:
  enum class Mode { kCreate, kAppend };

  // Opens `path` for writing (created or emptied) or appending. Null on failure.
  // The open never blocks: a FIFO without a reader fails to open rather than hang
  // a cron run; one with a reader, or a device such as /dev/null, is written.
  static std::unique_ptr<OutputFile> Open(const std::string& path, Mode mode);

  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // A write that fails is remembered (Flush and Close report it); later writes are dropped.
  void Write(std::string_view bytes);
  // Hands every byte written so far to the system. False once anything failed.
  bool Flush();
  // Flushes and closes; later writes are dropped. False when any write, the flush or
  // the close failed.
  bool Close();

  // When this file's first failure happened among all output files' failures: 1 for
  // the first failure of the process, 2 for the next; 0 while nothing failed. The run
  // names the file that failed first.
  uint64_t failure_order() const;

  // Flushes and closes every open output file. Called by the process exit path.
  static void CloseAll();

 private:
  explicit OutputFile(int fd);
  void FlushLocked();
  void Fail();  // under mutex_
  void CloseLocked();

  mutable std::mutex mutex_;
  int fd_;
  bool failed_ = false;
  uint64_t failure_order_ = 0;
  std::string buffer_;
  OutputFile* prev_ = nullptr;  // registry of open files
  OutputFile* next_ = nullptr;
};

}  // namespace vuno::platform
