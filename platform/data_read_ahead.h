// Read-ahead of the scan's data files. The data file of the area being walked and
// those of the next areas of the list are read into the page cache early, piece by
// piece, so that the storage works on them while the walk runs instead of waiting
// for one page fault after the other. What has been asked for and not yet walked
// stays within a bound, so that a board larger than memory neither thrashes nor
// pushes other programs' files out of the cache; pieces already in the cache are
// passed over.
//
// The threaded programs link data_read_ahead_threaded_posix.cc: helper threads read
// the pieces and the walk never waits for them. The single-tasking programs link
// data_read_ahead_sequential.cc: the pieces are read between areas.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "common/read_ahead_hints.h"

namespace vuno::platform {

class DataReadAhead final : public ReadAheadHints {
 public:
  DataReadAhead();
  ~DataReadAhead() override;  // ends the advice; a helper thread is joined
  DataReadAhead(const DataReadAhead&) = delete;
  DataReadAhead& operator=(const DataReadAhead&) = delete;

  size_t areas_wanted() const override;
  void Coming(uint64_t index, std::vector<std::string> paths) override;
  void Walking(uint64_t index) override;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// The plan both variants follow: which piece of which file to ask for next. Opens
// the files itself, so it never shares a descriptor with the scan. The plan is not
// locked; the threaded variant holds its own lock around every call but Advise,
// which only reads a piece's file and may run on several threads at once.
class ReadAheadPlan {
 public:
  static constexpr uint64_t kPieceBytes = uint64_t{2} << 20;
  static constexpr size_t kAreasAhead = 32;  // past the one being walked

  // `bound`: the most bytes asked for ahead of the walk, the area being walked
  // included.
  explicit ReadAheadPlan(uint64_t bound) : bound_(bound) {}
  ~ReadAheadPlan();
  ReadAheadPlan(const ReadAheadPlan&) = delete;
  ReadAheadPlan& operator=(const ReadAheadPlan&) = delete;

  void Coming(uint64_t index, std::vector<std::string> paths);
  // Areas before `index` are done: what was asked for them no longer counts.
  void Walking(uint64_t index);

  struct Area;
  struct Piece {
    Area* area = nullptr;
    uint64_t offset = 0;
    uint64_t length = 0;
  };
  // The next piece that is not yet in the cache, if the bound allows one; false when
  // there is nothing more to ask for until the walk moves on.
  bool NextPiece(Piece& piece);
  // Makes the piece's file ready to be read through a map, once per file.
  static void Map(const Piece& piece);
  // Has the piece read into the cache.
  static void Advise(const Piece& piece);
  void Done(const Piece& piece);

  // NextPiece, Advise and Done in one; false when there was no piece.
  bool AdviseNext();

  // Whether the walk of area `index` has nothing more to wait for: none of its pieces
  // is being read, and none is left that the bound allows now. True for an area the
  // plan does not hold.
  bool Settled(uint64_t index) const;

  // Bytes of the pieces looked at ahead of the walk, and of those asked of the storage.
  uint64_t bytes_ahead() const { return bytes_ahead_; }
  uint64_t bytes_advised() const { return bytes_advised_; }

  // The bound for this machine: a small share of its memory, at most 256 MiB.
  static uint64_t DefaultBound();

  struct Area {
    uint64_t index = 0;
    std::vector<std::string> paths;
    int fd = -1;  // opened when its turn comes
    unsigned char* map = nullptr;  // touched only to read pieces into the cache
    bool opened = false;
    bool mapped = false;
    bool cached = false;  // every page of the file was in the cache when it was opened
    uint64_t size = 0;
    uint64_t next_offset = 0;  // of the next piece to look at
    uint64_t ahead = 0;        // bytes of the pieces looked at, cached or not
    int in_flight = 0;  // pieces being read: the file stays open
  };

 private:
  static void Open(Area& area);
  static void Close(Area& area);
  void Release();

  uint64_t bound_;
  std::deque<Area> areas_;  // from the one being walked on, in list order
  uint64_t walking_ = 0;
  uint64_t bytes_ahead_ = 0;
  uint64_t bytes_advised_ = 0;
};

}  // namespace vuno::platform
