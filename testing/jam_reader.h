// An independent reader and soundness checker of JAM bases for tests: it decodes the
// header, text and index files into every stored field and lists, in plain words, each
// way they break what other JAM software relies on. Written from the format
// description, never from the product's reader or writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testing/bytes.h"
#include "testing/jam_builder.h"

namespace vuno::testing {

struct JamFixedHeader {
  bool signature = false;
  uint32_t date_created = 0;
  uint32_t update_counter = 0;
  uint32_t active = 0;
  uint32_t password_crc = 0;
  uint32_t base_number = 0;
  Bytes reserved;  // the 1000 bytes after the fields
};

struct JamReadHeader {
  uint32_t offset = 0;
  bool deleted = false;
  uint32_t text_length = 0;  // as stored
  JamMessage message;  // text read from the .JDT where it lies wholly inside, else empty
};

struct JamIndexRecord {
  uint32_t receiver_crc = 0;
  uint32_t header_offset = 0;
  bool blank() const { return receiver_crc == 0xFFFFFFFF && header_offset == 0xFFFFFFFF; }
};

struct JamRead {
  JamFixedHeader fixed;
  std::vector<JamReadHeader> headers;  // file order, up to the first that cannot be read
  bool headers_end_cleanly = false;    // the walk reached the end of the file exactly
  std::vector<JamIndexRecord> index;   // whole records

  // The messages the index points at, in index order (blank records left out).
  std::vector<JamMessage> Indexed() const;
  // The headers that are not deleted, in file order.
  std::vector<JamMessage> Live() const;
};

JamRead ReadJam(const Bytes& jhr, const Bytes& jdt, const Bytes& jdx);

// The whole headers after the highest indexed one that the next writer indexes and
// counts before its own message, in file order: not deleted, with the message number
// their index record will give them, their text wholly inside the .JDT (`jdt_size`
// bytes) and before the text of any later header of that stretch.
std::vector<JamReadHeader> HeadersToComplete(const JamRead& read, uint64_t jdt_size);

// Every way the base is not sound: a bad or short fixed header; a header without the
// signature, cut, or whose subfields do not fill its length; an index whose size is not
// a multiple of 8, or a record that does not point at the start of a live header with
// the number and receiver CRC it stands for; a text outside the .JDT. Empty when sound.
std::vector<std::string> JamProblems(const Bytes& jhr, const Bytes& jdt, const Bytes& jdx);

// Reads base_path + the four suffixes (upper or lower case) into a JamBase; missing
// files read as empty.
JamBase ReadJamFiles(const std::string& base_path, SuffixCase suffix = SuffixCase::kUpper);

}  // namespace vuno::testing
