// The list and the bulletin are gathered in memory and handed to their files in large
// pieces. Before the caller is told that the bulletin could not be created, the one
// USER.LST line written so far reaches the file, because the run ends right after.
#include "reports/ranking_writer.h"

#include <memory>
#include <optional>

#include "platform/input_file.h"
#include "reports/batched_output.h"
#include "reports/name_text.h"
#include "reports/shown_writers.h"

namespace vuno::reports {

namespace {

constexpr size_t kCopyBlock = size_t{1} << 16;

// Copies the file at `path` byte for byte; a file that cannot be opened adds nothing.
void CopyFrameFile(const std::string& path, BatchedOutput& out) {
  const std::unique_ptr<platform::InputFile> file = platform::InputFile::Open(path);
  if (file == nullptr) return;
  std::string block(kCopyBlock, '\0');
  uint64_t offset = 0;
  for (;;) {
    const size_t got = file->ReadAt(offset, reinterpret_cast<unsigned char*>(block.data()), block.size());
    out.AppendBytes(std::string_view(block.data(), got));
    if (got < block.size()) return;
    offset += got;
  }
}

std::string_view BulletinLine(const messages::Catalogue& catalogue, uint64_t rank) {
  if (rank == 1) return catalogue.MsgBulletinFirst;
  if (rank == 2) return catalogue.MsgBulletinGreen;
  if (rank == 3) return catalogue.MsgBulletinCyan;
  if (rank <= 5) return catalogue.MsgBulletinLightBlue;
  if (rank <= 10) return catalogue.MsgBulletinBlue;
  return catalogue.MsgBulletinGrey;
}

int64_t Shown(uint64_t count) { return static_cast<int64_t>(count); }

}  // namespace

RankingResult WriteRanking(std::span<const scan::WriterEntry> writers, const LocalRoster& roster,
                           const std::vector<std::string>& hidden_names, const RankingOptions& options,
                           const messages::Catalogue& catalogue, platform::OutputFile& user_list, Clock& clock) {
  const ShownWriters shown(roster, hidden_names, options.name_case);
  RankingResult result;
  BatchedOutput list(user_list);
  std::unique_ptr<platform::OutputFile> bulletin_file;
  std::optional<BatchedOutput> bulletin;

  for (const scan::WriterEntry* writer : RankedWriters(writers, shown, options.BestCount)) {
    const std::string_view name = writer->Name();
    const uint64_t rank = ++result.listed;
    list.AppendFormat(catalogue.MsgRankLine, {Shown(writer->msgCount), ListName(name)});
    if (!options.MecFileGiven) continue;
    if (rank == 1) {
      result.bulletin_path = options.MecFile + "VUNO.MEC";
      bulletin_file = platform::OutputFile::Open(result.bulletin_path, platform::OutputFile::Mode::kCreate);
      if (bulletin_file == nullptr) {
        list.Flush();
        result.status = RankingResult::Status::kBulletinNotCreated;
        return result;
      }
      bulletin.emplace(*bulletin_file);
      CopyFrameFile(options.frame_prefix + "top.mec", *bulletin);
      bulletin->AppendFormat(catalogue.MsgBulletinDate, {AscTimeText(clock.Now())});
    }
    if (rank == 1 || static_cast<int64_t>(rank) <= options.MecBestCount) {
      bulletin->AppendFormat(BulletinLine(catalogue, rank), {Shown(writer->msgCount), MeccaName(name)});
    }
  }

  if (bulletin.has_value()) {
    CopyFrameFile(options.frame_prefix + "bottom.mec", *bulletin);
    bulletin.reset();
    if (!bulletin_file->Close()) {
      result.status = RankingResult::Status::kBulletinNotWritten;
      result.bulletin_failure_order = bulletin_file->failure_order();
    }
  }
  return result;
}

}  // namespace vuno::reports
