// Pure decoders of the Squish structures shared by the test reader and the soundness
// checker: bytes in, fields out; callers check that the bytes are there.
#pragma once

#include "testing/squish_reader.h"

namespace vuno::testing::squish {

SquishBaseHeader DecodeBaseHeader(const unsigned char* p);  // 256 bytes
SquishFrameHeader DecodeFrameHeader(const unsigned char* p);  // 28 bytes
SquishIndexRecord DecodeIndexRecord(const unsigned char* p);  // 12 bytes
// The 238-byte message header's fields into `m` (content fields untouched).
void DecodeMessageHeader(const unsigned char* p, SquishMessage& m);
std::vector<SquishIndexRecord> DecodeIndex(const Bytes& sqi);
// "0x" and eight hex digits, for problem texts.
std::string Hex(uint32_t v);

}  // namespace vuno::testing::squish
