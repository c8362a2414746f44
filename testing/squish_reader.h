// An independent reader and soundness checker of Squish bases for tests: it decodes a
// .SQD/.SQI pair into every stored field and lists, in plain words, each way the pair
// breaks the invariants a soundly kept base always has. Written here from the layout of
// the base, never from the product's reader.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testing/bytes.h"
#include "testing/squish_builder.h"

namespace vuno::testing {

struct SquishBaseHeader {
  uint16_t len = 0;
  uint16_t rsvd1 = 0;
  uint32_t num_msg = 0;
  uint32_t high_msg = 0;
  uint32_t skip_msg = 0;
  uint32_t high_water = 0;
  uint32_t uid = 0;
  std::string base{};  // up to the first NUL of the 80 bytes
  uint32_t begin_frame = 0;
  uint32_t last_frame = 0;
  uint32_t free_frame = 0;
  uint32_t last_free_frame = 0;
  uint32_t end_frame = 0;
  uint32_t max_msg = 0;
  uint16_t keep_days = 0;
  uint16_t sz_sqhdr = 0;
  bool operator==(const SquishBaseHeader&) const = default;
};

struct SquishFrameHeader {
  uint32_t id = 0;
  uint32_t next_frame = 0;
  uint32_t prev_frame = 0;
  uint32_t frame_length = 0;
  uint32_t msg_length = 0;
  uint32_t clen = 0;
  uint16_t frame_type = 0;
  uint16_t rsvd = 0;
  bool operator==(const SquishFrameHeader&) const = default;
};

struct SquishIndexRecord {
  uint32_t ofs = 0;
  uint32_t umsgid = 0;
  uint32_t hash = 0;
  bool operator==(const SquishIndexRecord&) const = default;
};

// One frame of the message chain. `message` holds the stored fields: names, subject and
// date text up to their first NUL (whole field when there is none), attr and umsgid as
// stored, control exactly clen bytes, text exactly msg_length - 238 - clen bytes.
struct SquishReadMessage {
  uint32_t offset = 0;
  SquishFrameHeader frame{};
  SquishMessage message{};
};

struct SquishReadResult {
  bool header_read = false;  // false: the .SQD is shorter than 256 bytes
  SquishBaseHeader header{};
  std::vector<SquishReadMessage> messages{};  // the message chain in order, as far as read
  std::vector<SquishIndexRecord> index{};     // every whole 12-byte record of the .SQI
  // Why the chain walk stopped before a next link of 0 (offset outside the file, a frame
  // seen twice, a wrong frame identifier, lengths that do not fit); empty otherwise.
  std::string walk_error{};
};

// Decodes the pair. Never fails: what could not be read is missing from the result.
[[nodiscard]] SquishReadResult ReadSquish(const Bytes& sqd, const Bytes& sqi);

struct SquishFiles {
  Bytes sqd;
  Bytes sqi;
};
// Reads base_path + ".SQD"/".SQI", or else ".sqd"/".sqi"; nullopt when neither pair is
// complete.
[[nodiscard]] std::optional<SquishFiles> LoadSquishFiles(const std::string& base_path);

struct SoundOptions {
  // Accept index records beyond num_msg that are not blank (an append that crashed after
  // writing its index record but before its header).
  bool allow_index_tail = false;
  // Accept a data file longer than end_frame (an append that crashed before its header).
  bool allow_data_tail = false;
};

// The problems of the pair, one readable line each; empty when the base is sound:
// the header checks the library makes on opening, header len 256 and sz_sqhdr 28,
// num_msg = high_msg, uid >= 1, end_frame = file size, both chains walked with their
// identifiers, types, back links, lengths and ends, no frame on both chains, no overlap,
// no byte between 256 and end_frame outside a frame, and an index with one record per
// message pointing at its frame, ascending UMSGIDs below uid, the to-name hash with the
// read bit, the UMSGID the header carries, and only blank records (ofs 0) after num_msg.
[[nodiscard]] std::vector<std::string> CheckSound(const Bytes& sqd, const Bytes& sqi,
                                                  SoundOptions options = {});
// The same for the files of a base path (either suffix case); a missing file is a problem.
[[nodiscard]] std::vector<std::string> CheckSound(const std::string& base_path,
                                                  SoundOptions options = {});

}  // namespace vuno::testing
