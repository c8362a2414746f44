// The Squish message base as vuno's own code sees it: the 256-byte base header at the
// start of the .SQD, the frames of the message chain (a 28-byte frame header, then the
// 238-byte message header, control information and text) and the 12-byte records of
// the .SQI. All numbers on disk are little-endian; offset 0 in a link means "none".
#pragma once

#include <cstddef>
#include <cstdint>

namespace vuno::squish {

// Base header, the first 256 bytes of the .SQD.
inline constexpr size_t kBaseHeaderSize = 256;
inline constexpr size_t kBaseLen = 0;         // word: 256
inline constexpr size_t kBaseNumMsg = 4;      // dword
inline constexpr size_t kBaseHighMsg = 8;     // dword: equals num_msg
inline constexpr size_t kBaseUid = 20;        // dword: the UMSGID the next message gets
inline constexpr size_t kBaseBeginFrame = 104;
inline constexpr size_t kBaseLastFrame = 108;
inline constexpr size_t kBaseFreeFrame = 112;
inline constexpr size_t kBaseLastFreeFrame = 116;
inline constexpr size_t kBaseEndFrame = 120;  // dword: where the next frame at the end goes
inline constexpr size_t kBaseSzSqhdr = 130;   // word: 28
inline constexpr uint32_t kMaxMessages = 1000000;  // more and the library refuses the base

// Frame header, 28 bytes at the start of every frame.
inline constexpr size_t kFrameHeaderSize = 28;
inline constexpr size_t kFrameId = 0;
inline constexpr size_t kFrameNext = 4;
inline constexpr size_t kFramePrev = 8;
inline constexpr size_t kFrameLength = 12;     // room after the frame header
inline constexpr size_t kFrameMsgLength = 16;  // 238 + control length + text length
inline constexpr size_t kFrameClen = 20;
inline constexpr size_t kFrameType = 24;  // word
inline constexpr uint32_t kFrameIdValue = 0xAFAE4453;
inline constexpr uint16_t kFrameTypeNormal = 0;

// Message header, 238 bytes after the frame header; offsets from its start.
inline constexpr size_t kMsgHeaderSize = 238;
inline constexpr size_t kMsgAttr = 0;  // dword
inline constexpr size_t kMsgFrom = 4;          // 36 bytes, NUL-padded, no NUL when full
inline constexpr size_t kMsgTo = 40;            // 36 bytes
inline constexpr size_t kMsgSubject = 76;       // 72 bytes
inline constexpr size_t kMsgOrig = 148;         // zone, net, node, point: four words
inline constexpr size_t kMsgDateWritten = 164;  // DOS date word, then DOS time word
inline constexpr size_t kMsgDateArrived = 168;  // when it was placed into this base
inline constexpr size_t kNameBytes = 36;
inline constexpr size_t kSubjectBytes = 72;
inline constexpr size_t kMsgUmsgid = 214;  // valid when attr has kAttrMsgUid
inline constexpr uint32_t kAttrRead = 0x0004;
inline constexpr uint32_t kAttrMsgUid = 0x00020000;

// Index record, 12 bytes; record k describes message number k + 1.
inline constexpr size_t kIndexRecordSize = 12;
inline constexpr size_t kIndexOfs = 0;
inline constexpr size_t kIndexUmsgid = 4;
inline constexpr size_t kIndexHash = 8;
inline constexpr uint32_t kIndexHashReadBit = 0x80000000;

}  // namespace vuno::squish
