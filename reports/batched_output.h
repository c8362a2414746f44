// BatchedOutput: gathers formatted text for one OutputFile and hands it over in large
// pieces, so a report of 100,000 lines costs a few writes rather than one per line.
// Whatever is still gathered is written when the batch is flushed or destroyed.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "common/format.h"
#include "platform/output_file.h"

namespace vuno::reports {

class BatchedOutput {
 public:
  explicit BatchedOutput(platform::OutputFile& file) : file_(file) {}
  ~BatchedOutput() { Flush(); }
  BatchedOutput(const BatchedOutput&) = delete;
  BatchedOutput& operator=(const BatchedOutput&) = delete;

  void AppendFormat(std::string_view format, std::initializer_list<FormatArg> args) {
    vuno::AppendFormat(pending_, format, args);
    if (pending_.size() >= kPieceSize) Flush();
  }
  void AppendBytes(std::string_view bytes) {
    pending_.append(bytes);
    if (pending_.size() >= kPieceSize) Flush();
  }
  void Flush() {
    if (pending_.empty()) return;
    file_.Write(pending_);
    pending_.clear();
  }

 private:
  static constexpr size_t kPieceSize = size_t{1} << 16;

  platform::OutputFile& file_;
  std::string pending_;
};

}  // namespace vuno::reports
