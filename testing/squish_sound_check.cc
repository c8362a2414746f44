// CheckSound: walks both chains of a Squish base, maps every frame's extent and compares
// the index with the chain, collecting each broken invariant as a line of text instead of
// stopping at the first, so a test can name exactly the damage it expects.
#include <algorithm>
#include <set>

#include "common/le_bytes.h"
#include "testing/squish_decode.h"
#include "testing/squish_layout.h"
#include "testing/squish_reader.h"

namespace vuno::testing {

namespace sq = squish;

namespace {

using sq::Hex;

// Extents are computed in 64 bits so a huge frame_length cannot wrap; shown like offsets.
std::string Hex64(uint64_t v) {
  return v > 0xFFFFFFFFu ? std::to_string(v) : Hex(static_cast<uint32_t>(v));
}

// A half-open range of file bytes: `end` is the first byte after the frame, so adjoining frames
// have equal end and begin.
struct Extent {
  uint64_t begin;
  uint64_t end;
};

// One frame as met on a chain, kept even when its fields are wrong so that later checks can still
// compare its place.
struct WalkedFrame {
  uint32_t offset;
  SquishFrameHeader frame;
  bool whole;  // header and room lie inside the frames area
};

// Holds the state of a single check. The steps feed one another: CheckHeader needs the decoded
// header, Walk fills seen_ and extents_, and CheckExtents and CheckIndex use what both walks left
// behind. An object is meant for one Run, since nothing is cleared between runs.
class Checker {
 public:
  // Keeps references to both byte arrays, so they must outlive the checker; CheckSound uses it as
  // a temporary within one statement.
  Checker(const Bytes& sqd, const Bytes& sqi, SoundOptions options)
      : sqd_(sqd), sqi_(sqi), options_(options) {}

  std::vector<std::string> Run() {
    // Nothing else can be judged without a full header, and decoding it would read past the end,
    // so this is the one problem that ends the run.
    if (sqd_.size() < sq::kBaseHeaderSize) {
      Problem("data file has " + std::to_string(sqd_.size()) +
              " bytes, shorter than the 256-byte header");
      return problems_;
    }
    h_ = sq::DecodeBaseHeader(sqd_.data());
    CheckHeader();
    chain_ = Walk(h_.begin_frame, h_.last_frame, sq::kFrameTypeNormal, "message");
    // The result is dropped because the index does not list free frames; the walk still matters
    // for its problems, seen_ and extents_. It must come second, so that a frame on both chains is
    // blamed on the free chain.
    Walk(h_.free_frame, h_.last_free_frame, sq::kFrameTypeFree, "free frame");
    if (chain_.size() != h_.num_msg) {
      Problem("message chain has " + std::to_string(chain_.size()) + " frames, num_msg is " +
              std::to_string(h_.num_msg));
    }
    CheckExtents();
    CheckIndex();
    return problems_;
  }

 private:
  void Problem(std::string text) { problems_.push_back(std::move(text)); }

  void CheckHeader() {
    const uint64_t size = sqd_.size();
    if (h_.len != sq::kBaseHeaderSize) Problem("header len is " + std::to_string(h_.len) + ", not 256");
    if (h_.sz_sqhdr != sq::kFrameHeaderSize) {
      Problem("sz_sqhdr is " + std::to_string(h_.sz_sqhdr) + ", not 28");
    }
    if (h_.num_msg != h_.high_msg) {
      Problem("num_msg " + std::to_string(h_.num_msg) + " differs from high_msg " +
              std::to_string(h_.high_msg));
    }
    if (h_.uid == 0) Problem("uid is 0");
    // Widened to 64 bits so that uid + 1 cannot wrap to 0 at the largest uid. With uid 3, up to 4
    // messages pass.
    if (uint64_t{h_.num_msg} > uint64_t{h_.uid} + 1) Problem("num_msg is above uid + 1");
    if (h_.num_msg > 1000000) Problem("num_msg is above 1,000,000");
    // A uid of 0 has its own line above and would make any high_water fail here, so it is left
    // out.
    if (h_.high_water >= h_.uid && h_.uid != 0) {
      Problem("high_water " + std::to_string(h_.high_water) + " is not below uid " +
              std::to_string(h_.uid));
    }
    if (h_.end_frame < sq::kBaseHeaderSize) Problem("end_frame " + Hex(h_.end_frame) + " is below 256");
    if (h_.end_frame > size) {
      Problem("end_frame " + Hex(h_.end_frame) + " is past the end of the file (" +
              std::to_string(size) + " bytes)");
    } else if (h_.end_frame < size && !options_.allow_data_tail) {
      Problem("file has " + std::to_string(size) + " bytes, end_frame is " + Hex(h_.end_frame));
    }
    const struct {
      const char* name;
      uint32_t value;
    } pointers[] = {{"begin_frame", h_.begin_frame},
                    {"last_frame", h_.last_frame},
                    {"free_frame", h_.free_frame},
                    {"last_free_frame", h_.last_free_frame}};
    for (const auto& p : pointers) {
      // A pointer equal to end_frame passes here, but Walk reports it because no frame header fits
      // there.
      if (p.value > h_.end_frame) Problem(std::string(p.name) + " " + Hex(p.value) + " is past end_frame");
    }
    // Zero means "no frame", so the pointer and the count must be zero together; either one alone
    // is a contradiction.
    if ((h_.begin_frame == 0) != (h_.num_msg == 0)) {
      Problem("begin_frame " + Hex(h_.begin_frame) + " with num_msg " + std::to_string(h_.num_msg));
    }
    if ((h_.last_frame == 0) != (h_.num_msg == 0)) {
      Problem("last_frame " + Hex(h_.last_frame) + " with num_msg " + std::to_string(h_.num_msg));
    }
    if ((h_.free_frame == 0) != (h_.last_free_frame == 0)) {
      Problem("free_frame " + Hex(h_.free_frame) + " with last_free_frame " + Hex(h_.last_free_frame));
    }
  }

  // Frames must lie inside both the file and end_frame.
  uint64_t Limit() const { return std::min<uint64_t>(sqd_.size(), h_.end_frame); }

  // Follows next_frame from `start` until a zero link and returns the frames met, in chain order.
  // Wrong types, lengths and prev links are noted and the walk goes on; a bad offset, a repeated
  // frame, a wrong identifier or a link past end_frame ends it, because there is no sensible next
  // frame to go to.
  std::vector<WalkedFrame> Walk(uint32_t start, uint32_t expected_last, uint16_t type,
                                const std::string& what) {
    std::vector<WalkedFrame> out;
    const uint64_t limit = Limit();
    uint32_t at = start;
    uint32_t prev = 0;
    while (at != 0) {
      const std::string where = what + " " + std::to_string(out.size() + 1) + " at " + Hex(at) + ": ";
      // The sum is made in 64 bits, so an offset near 4 GiB cannot wrap and pass. It must come
      // before decoding, which reads the 28 header bytes at this offset.
      if (at < sq::kBaseHeaderSize || at + uint64_t{sq::kFrameHeaderSize} > limit) {
        Problem(where + "frame offset outside the frames area");
        return out;
      }
      // seen_ is shared by both chains, so this catches loops as well as a frame reached from
      // both. It also bounds the walk, since no offset is accepted twice.
      if (!seen_.insert(at).second) {
        Problem(where + "frame already on a chain");
        return out;
      }
      const SquishFrameHeader f = sq::DecodeFrameHeader(sqd_.data() + at);
      if (f.id != sq::kFrameIdValue) {
        Problem(where + "frame identifier " + Hex(f.id));
        return out;
      }
      if (f.frame_type != type) {
        Problem(where + "frame type " + std::to_string(f.frame_type) + ", expected " +
                std::to_string(type));
      }
      if (f.prev_frame != prev) {
        Problem(where + "prev_frame " + Hex(f.prev_frame) + ", expected " + Hex(prev));
      }
      if (f.msg_length > f.frame_length) {
        Problem(where + "msg_length " + std::to_string(f.msg_length) + " exceeds frame_length " +
                std::to_string(f.frame_length));
      }
      // Only message frames need room for a 238-byte message header and the control data; a free
      // frame may be smaller, or hold an old length.
      if (type == sq::kFrameTypeNormal &&
          uint64_t{f.msg_length} < sq::kMsgHeaderSize + uint64_t{f.clen}) {
        Problem(where + "msg_length " + std::to_string(f.msg_length) + " below 238 + clen " +
                std::to_string(f.clen));
      }
      // With at 256 and frame_length 0xFFFFFFFF the end is 4294967579; in 32 bits it would wrap to
      // 283 and look valid.
      const uint64_t end = uint64_t{at} + sq::kFrameHeaderSize + f.frame_length;
      const bool whole = end <= limit;
      if (!whole) Problem(where + "frame ends at " + Hex64(end) + ", past end_frame or the end of the file");
      out.push_back(WalkedFrame{at, f, whole});
      // The end is clipped to the limit so that the extent map stays within the frames area; the
      // overrun itself is already reported.
      extents_.push_back(Extent{at, std::min(end, limit)});
      if (f.next_frame > h_.end_frame) {
        Problem(where + "next_frame " + Hex(f.next_frame) + " past end_frame");
        return out;
      }
      prev = at;
      at = f.next_frame;
    }
    // Reached only when the chain ended with a zero link. After an early return the true last
    // frame is unknown, so comparing it with the header would only add a misleading line. An empty
    // chain counts as ending at 0.
    const uint32_t last = out.empty() ? 0 : out.back().offset;
    if (last != expected_last) {
      Problem(what + " chain ends at " + Hex(last) + ", header says " + Hex(expected_last));
    }
    return out;
  }

  // Sweeps the frames of both chains by file position; `covered` is the first byte not yet
  // claimed. If it stands at 526 and the next frame begins at 536, bytes 526 to 536 are reported
  // as a gap; a begin of 520 would be an overlap. Frames a broken walk never reached show up as
  // gaps too.
  void CheckExtents() {
    std::sort(extents_.begin(), extents_.end(),
              [](const Extent& a, const Extent& b) { return a.begin < b.begin; });
    uint64_t covered = sq::kBaseHeaderSize;
    for (const Extent& e : extents_) {
      if (e.begin < covered) {
        Problem("frame at " + Hex64(e.begin) + " overlaps the frame before it (which ends at " +
                Hex64(covered) + ")");
      } else if (e.begin > covered) {
        Problem("bytes " + Hex64(covered) + " to " + Hex64(e.begin) + " belong to no frame");
      }
      // The maximum keeps a short frame lying inside a longer one from moving `covered` back,
      // which would invent a gap after it.
      covered = std::max(covered, e.end);
    }
    if (covered < Limit()) {
      Problem("bytes " + Hex64(covered) + " to " + Hex64(Limit()) + " belong to no frame");
    }
  }

  void CheckIndex() {
    if (sqi_.size() % sq::kIndexRecordSize != 0) {
      Problem("index has " + std::to_string(sqi_.size()) + " bytes, not whole 12-byte records");
    }
    const std::vector<SquishIndexRecord> index = sq::DecodeIndex(sqi_);
    if (index.size() < h_.num_msg) {
      Problem("index has " + std::to_string(index.size()) + " records, num_msg is " +
              std::to_string(h_.num_msg));
    }
    uint32_t previous_umsgid = 0;
    for (size_t k = 0; k < index.size(); ++k) {
      const SquishIndexRecord& r = index[k];
      const std::string where = "index record " + std::to_string(k + 1) + ": ";
      // Spare records after num_msg are normal when their ofs is 0. They skip the remaining
      // checks, as there is no message to compare them with.
      if (k >= h_.num_msg) {
        if (r.ofs != 0 && !options_.allow_index_tail) {
          Problem(where + "beyond num_msg with ofs " + Hex(r.ofs));
        }
        continue;
      }
      // The chain can be shorter than num_msg when its walk stopped early, so its size is tested
      // before indexing.
      if (k < chain_.size() && r.ofs != chain_[k].offset) {
        Problem(where + "ofs " + Hex(r.ofs) + ", message frame is at " + Hex(chain_[k].offset));
      }
      if (r.umsgid == sq::kBlankUmsgid) Problem(where + "blank umsgid");
      // UMSGIDs must rise strictly, so a duplicate is a problem too. The first record has nothing
      // before it to compare with.
      if (k > 0 && r.umsgid <= previous_umsgid) {
        Problem(where + "umsgid " + std::to_string(r.umsgid) + " not above the one before (" +
                std::to_string(previous_umsgid) + ")");
      }
      if (r.umsgid >= h_.uid) {
        Problem(where + "umsgid " + std::to_string(r.umsgid) + " not below uid " + std::to_string(h_.uid));
      }
      previous_umsgid = r.umsgid;
      // Both conditions are needed before reading the message header: `whole` puts the frame
      // inside the bytes, and a frame_length of at least 238 puts the header inside the frame.
      if (k >= chain_.size() || !chain_[k].whole ||
          chain_[k].frame.frame_length < sq::kMsgHeaderSize) {
        continue;
      }
      const unsigned char* header = sqd_.data() + chain_[k].offset + sq::kFrameHeaderSize;
      const uint32_t attr = LoadLe32(header + sq::kMsgAttr);
      uint32_t hash = sq::SquishHashOfToField(header);
      // The index keeps the read state as a bit of the hash, so a message marked read in its
      // header alone gives a mismatch.
      if (attr & sq::kAttrRead) hash |= sq::kIndexHashReadBit;
      if (r.hash != hash) Problem(where + "hash " + Hex(r.hash) + ", to-name gives " + Hex(hash));
      const uint32_t umsgid = LoadLe32(header + sq::kMsgUmsgid);
      // The header's UMSGID field is compared only when the attribute says it is filled in.
      if ((attr & sq::kAttrMsgUid) && umsgid != r.umsgid) {
        Problem(where + "umsgid " + std::to_string(r.umsgid) + ", message header says " +
                std::to_string(umsgid));
      }
    }
  }

  const Bytes& sqd_;
  const Bytes& sqi_;
  SoundOptions options_;
  SquishBaseHeader h_;
  std::set<uint32_t> seen_;
  std::vector<Extent> extents_;
  // Message frames only, in link order, so element k belongs to index record k.
  std::vector<WalkedFrame> chain_;
  std::vector<std::string> problems_;
};

}  // namespace

std::vector<std::string> CheckSound(const Bytes& sqd, const Bytes& sqi, SoundOptions options) {
  return Checker(sqd, sqi, options).Run();
}

std::vector<std::string> CheckSound(const std::string& base_path, SoundOptions options) {
  const std::optional<SquishFiles> files = LoadSquishFiles(base_path);
  // A pair that cannot be loaded becomes a problem line, so callers need to look only at whether
  // the list is empty.
  if (!files) return {"no .SQD/.SQI (or .sqd/.sqi) pair at " + base_path};
  return CheckSound(files->sqd, files->sqi, options);
}

}  // namespace vuno::testing
