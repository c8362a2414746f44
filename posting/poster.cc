#include "posting/poster.h"

#include <new>

#include "common/msgid.h"
#include "common/packed_stamp.h"
#include "common/text_reader.h"
#include "platform/input_file.h"
#include "posting/msgbase/message_base.h"

namespace vuno::posting {

PostingResult PostRankingMessage(const PostingRequest& request, const messages::Catalogue& texts,
                                 Clock& clock) {
  PostingResult result;
  std::optional<msgbase::Library> library =
      msgbase::Library::Open(msgbase::MakeInitBlock(request.origin.zone));
  if (!library) {
    result.status = PostingResult::Status::kAreaOpenFailed;
    return result;
  }
  msgbase::OpenedArea opened =
      library->OpenArea(request.area_path, msgbase::kAreaModeOpenExisting, msgbase::kAreaTypeSquish);
  if (!opened.area) {
    result.status = PostingResult::Status::kAreaOpenFailed;
    return result;
  }
  msgbase::Area& area = *opened.area;
  // Not examined here: without the lock no message can be opened below.
  (void)area.Lock();

  std::vector<unsigned char> text;
  try {
    std::unique_ptr<platform::InputFile> ranking = platform::InputFile::Open(request.ranking_path);
    if (ranking) {
      TextReader reader(*ranking);
      text = BuildMessageText(texts, &reader, request.address);
    } else {
      result.ranking_missing = true;
      text = BuildMessageText(texts, nullptr, request.address);
    }
  } catch (const std::bad_alloc&) {
    result.status = PostingResult::Status::kOutOfMemory;
    return result;
  }
  msgbase::OpenedMessage message = area.OpenMessage(msgbase::kMessageModeCreate, msgbase::kNewMessageNumber);
  if (!message.message) {
    result.status = PostingResult::Status::kMessageOpenFailed;
    return result;
  }
  // Read under the lock, so that a poster beside this one cannot take the same serial.
  // The clock is read once: the serial and the header's date name the same second.
  const int64_t now = clock.Seconds();
  const uint32_t serial = NextSerial(static_cast<uint32_t>(now), area.NewestSerialOf(request.address));
  const std::string control = BuildControlInformation(texts, request.address, serial, request.charset);
  const auto header = BuildMessageHeader(texts, request.origin, PackCurrentTime(clock, now));
  // A write that failed has been undone by the layer; one the system did not confirm
  // on disk may be lost with the next crash. Either way the sysop must hear of it.
  const msgbase::WriteResult written = message.message->Write(
      0, header, text, static_cast<uint32_t>(text.size()), static_cast<uint32_t>(text.size()),
      static_cast<uint32_t>(control.size()),
      std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(control.data()), control.size()));
  message.message->Close();
  area.Close();
  library->Close();
  if (written != msgbase::WriteResult::kWritten) result.status = PostingResult::Status::kMessageWriteFailed;
  return result;
}

}  // namespace vuno::posting
