// The seam through which the message-base layer does all its file I/O on one *.MSG
// area: the names in the directory, the first bytes of a message file, and the new
// message written whole under a fresh name and then linked to its own. Programs use
// the real directory (msg_files.h); tests wrap it to fail a step or end the process
// there.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vuno::msgbase {

class MsgIo {
 public:
  virtual ~MsgIo() = default;
  // Every name in the directory; empty when it cannot be listed.
  [[nodiscard]] virtual std::optional<std::vector<std::string>> List() = 0;
  // Up to `n` bytes from the start of the regular file `name`; empty when it is none
  // or cannot be read.
  [[nodiscard]] virtual std::optional<std::vector<unsigned char>> Read(const std::string& name, size_t n) = 0;
  // Writes `bytes` as a fresh file whose name does not end in ".msg", synced; false
  // when it could not be made whole, and then nothing of it is left.
  [[nodiscard]] virtual bool WriteFresh(std::span<const unsigned char> bytes) = 0;
  enum class Link { kLinked, kTaken, kFailed };
  // Gives the fresh file the name `name` too, never replacing a file: kTaken when one
  // of that name exists.
  [[nodiscard]] virtual Link LinkFresh(const std::string& name) = 0;
  // Removes the fresh name and syncs the directory; false when the system did not
  // confirm that the directory reached the disk.
  [[nodiscard]] virtual bool Finish() = 0;
};

}  // namespace vuno::msgbase
