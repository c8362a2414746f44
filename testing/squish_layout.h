// Offsets, sizes and constants of the Squish base, as the test builder and the test
// reader see them. Kept apart from the product's own format header on purpose: fixtures
// written from these names catch a constant the product's reader and writer share wrongly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vuno::testing::squish {

// Base header: the first 256 bytes of the .SQD.
inline constexpr size_t kBaseHeaderSize = 256;
inline constexpr size_t kBaseLen = 0;           // word
inline constexpr size_t kBaseRsvd1 = 2;         // word
inline constexpr size_t kBaseNumMsg = 4;        // dword
inline constexpr size_t kBaseHighMsg = 8;       // dword
inline constexpr size_t kBaseSkipMsg = 12;      // dword
inline constexpr size_t kBaseHighWater = 16;    // dword, a UMSGID
inline constexpr size_t kBaseUid = 20;          // dword, the next UMSGID
inline constexpr size_t kBaseName = 24;         // 80 bytes
inline constexpr size_t kBaseNameSize = 80;
inline constexpr size_t kBaseBeginFrame = 104;  // dword
inline constexpr size_t kBaseLastFrame = 108;   // dword
inline constexpr size_t kBaseFreeFrame = 112;   // dword
inline constexpr size_t kBaseLastFreeFrame = 116;
inline constexpr size_t kBaseEndFrame = 120;    // dword
inline constexpr size_t kBaseMaxMsg = 124;      // dword
inline constexpr size_t kBaseKeepDays = 128;    // word
inline constexpr size_t kBaseSzSqhdr = 130;     // word
inline constexpr size_t kBaseRsvd2 = 132;       // 124 bytes

// Frame header: 28 bytes at the start of every frame.
inline constexpr size_t kFrameHeaderSize = 28;
inline constexpr size_t kFrameId = 0;
inline constexpr size_t kFrameNext = 4;
inline constexpr size_t kFramePrev = 8;
inline constexpr size_t kFrameLength = 12;
inline constexpr size_t kFrameMsgLength = 16;
inline constexpr size_t kFrameClen = 20;
inline constexpr size_t kFrameType = 24;  // word
inline constexpr size_t kFrameRsvd = 26;  // word
inline constexpr uint32_t kFrameIdValue = 0xAFAE4453;
inline constexpr uint16_t kFrameTypeNormal = 0;
inline constexpr uint16_t kFrameTypeFree = 1;
inline constexpr uint16_t kFrameTypeLzss = 2;
inline constexpr uint16_t kFrameTypeUpdate = 3;

// Message header: 238 bytes right after the frame header; offsets from its start.
inline constexpr size_t kMsgHeaderSize = 238;
inline constexpr size_t kMsgAttr = 0;
inline constexpr size_t kMsgFrom = 4;
inline constexpr size_t kMsgTo = 40;
inline constexpr size_t kMsgSubject = 76;
inline constexpr size_t kMsgOrig = 148;  // four words: zone, net, node, point
inline constexpr size_t kMsgDest = 156;
inline constexpr size_t kMsgDateWritten = 164;
inline constexpr size_t kMsgDateArrived = 168;
inline constexpr size_t kMsgUtcOfs = 172;  // signed word
inline constexpr size_t kMsgReplyTo = 174;
inline constexpr size_t kMsgReplies = 178;  // nine dwords
inline constexpr size_t kMsgUmsgid = 214;
inline constexpr size_t kMsgDateText = 218;
inline constexpr size_t kNameSize = 36;
inline constexpr size_t kSubjectSize = 72;
inline constexpr size_t kDateTextSize = 20;
inline constexpr size_t kReplySlots = 9;

inline constexpr uint32_t kAttrRead = 0x0004;
inline constexpr uint32_t kAttrLocal = 0x0100;
inline constexpr uint32_t kAttrScanned = 0x00010000;
inline constexpr uint32_t kAttrMsgUid = 0x00020000;

// Index record: 12 bytes per message, record k for message number k + 1.
inline constexpr size_t kIndexRecordSize = 12;
inline constexpr size_t kIndexOfs = 0;
inline constexpr size_t kIndexUmsgid = 4;
inline constexpr size_t kIndexHash = 8;
inline constexpr uint32_t kIndexHashReadBit = 0x80000000;
inline constexpr uint32_t kBlankUmsgid = 0xFFFFFFFF;
inline constexpr uint32_t kBlankHash = 0xFFFFFFFF;

// The to-name hash of the index: bytes up to the first NUL (or the end of `name`),
// 'A'..'Z' folded to lower case, result in the low 31 bits. The read bit is not included.
uint32_t SquishHash(std::string_view name);

// SquishHash of the to field as the library reads it: a C string starting at the to
// field of a 238-byte message header, so a 36-byte name with no NUL runs on into the
// subject. `header` must point at kMsgHeaderSize bytes.
uint32_t SquishHashOfToField(const unsigned char* header);

}  // namespace vuno::testing::squish
