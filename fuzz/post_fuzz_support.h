// What the fuzz targets of the message-base layer share: the folder the bases are
// written to, and one message appended through the poster's steps.
#pragma once

#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "common/le_bytes.h"
#include "fuzz/fuzz_check.h"
#include "posting/msgbase/message_base.h"
#include "testing/squish_layout.h"
#include "testing/temp_dir.h"

namespace vuno::fuzz {

inline constexpr std::string_view kPostFrom = "vuno";
inline constexpr std::string_view kPostText = "Hello, this is the ranking.\r";

inline const testing::TempDir& PostDir() {
  static const testing::TempDir dir;
  return dir;
}

inline std::array<unsigned char, msgbase::kMessageHeaderSize> PostHeader() {
  namespace sq = testing::squish;
  std::array<unsigned char, msgbase::kMessageHeaderSize> header{};
  StoreLe32(header.data() + sq::kMsgAttr, sq::kAttrLocal);
  std::memcpy(header.data() + sq::kMsgFrom, kPostFrom.data(), kPostFrom.size());
  std::memcpy(header.data() + sq::kMsgTo, "All", 3);
  std::memcpy(header.data() + sq::kMsgSubject, "Statistics", 10);
  return header;
}

inline bool Written(msgbase::WriteResult r) {
  return r == msgbase::WriteResult::kWritten || r == msgbase::WriteResult::kNotFlushed;
}

// The poster's steps with `control` as the control lines; true when the message was
// written. With `must_take_it` every step must succeed, but for a base out of room.
inline bool Post(const std::string& base_path, bool must_take_it, std::string_view control) {
  const auto library = msgbase::Library::Open(msgbase::MakeInitBlock(2));
  VUNO_FUZZ_CHECK(library.has_value());
  msgbase::OpenedArea opened =
      library->OpenArea(base_path, msgbase::kAreaModeOpenExisting, msgbase::kAreaTypeSquish);
  if (must_take_it) VUNO_FUZZ_CHECK(opened.area != nullptr);
  if (!opened.area) return false;
  const msgbase::LockResult lock = opened.area->Lock();
  VUNO_FUZZ_CHECK(lock == msgbase::LockResult::kLocked);
  msgbase::OpenedMessage message =
      opened.area->OpenMessage(msgbase::kMessageModeCreate, msgbase::kNewMessageNumber);
  if (must_take_it) {
    VUNO_FUZZ_CHECK(message.message != nullptr || message.error == msgbase::MessageOpenError::kNoRoom);
  }
  if (!message.message) return false;
  const auto header = PostHeader();
  const auto* text = reinterpret_cast<const unsigned char*>(kPostText.data());
  const auto* lines = reinterpret_cast<const unsigned char*>(control.data());
  const msgbase::WriteResult result =
      message.message->Write(0, header, {text, kPostText.size()}, kPostText.size(), kPostText.size(),
                             static_cast<uint32_t>(control.size()), {lines, control.size()});
  if (must_take_it) VUNO_FUZZ_CHECK(Written(result) || result == msgbase::WriteResult::kNoRoom);
  message.message->Close();
  opened.area->Close();
  return Written(result);
}

}  // namespace vuno::fuzz
