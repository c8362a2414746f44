// The JAM message base as vuno's own code sees it: the 1024-byte fixed header at the
// start of the .JHR, then message headers one after the other (a 76-byte fixed part and
// its subfields), texts in the .JDT and 8-byte index records in the .JDX. All numbers
// on disk are little-endian; dates are seconds since 1970 of local wall-clock time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vuno::jam {

// Fixed header, the first 1024 bytes of the .JHR.
inline constexpr size_t kFixedHeaderSize = 1024;
inline constexpr size_t kFixedSignature = 0;
inline constexpr size_t kFixedDateCreated = 4;
inline constexpr size_t kFixedModCounter = 8;
inline constexpr size_t kFixedActiveMsgs = 12;
inline constexpr size_t kFixedPasswordCrc = 16;
inline constexpr size_t kFixedBaseMsgNum = 20;
inline constexpr unsigned char kSignature[4] = {'J', 'A', 'M', 0};

// Message header: the fixed part, offsets from its start.
inline constexpr size_t kHeaderSize = 76;
inline constexpr size_t kHdrSignature = 0;
inline constexpr size_t kHdrRevision = 4;       // word: 1
inline constexpr size_t kHdrSubfieldLen = 8;    // bytes of subfields after the fixed part
inline constexpr size_t kHdrTimesRead = 12;
inline constexpr size_t kHdrMsgIdCrc = 16;
inline constexpr size_t kHdrReplyCrc = 20;
inline constexpr size_t kHdrReplyTo = 24;
inline constexpr size_t kHdrReply1st = 28;
inline constexpr size_t kHdrReplyNext = 32;
inline constexpr size_t kHdrDateWritten = 36;
inline constexpr size_t kHdrDateReceived = 40;
inline constexpr size_t kHdrDateProcessed = 44;
inline constexpr size_t kHdrMessageNumber = 48;
inline constexpr size_t kHdrAttribute = 52;
inline constexpr size_t kHdrAttribute2 = 56;
inline constexpr size_t kHdrTextOffset = 60;
inline constexpr size_t kHdrTextLength = 64;
inline constexpr size_t kHdrPasswordCrc = 68;
inline constexpr size_t kHdrCost = 72;
inline constexpr uint16_t kRevision = 1;

inline constexpr uint32_t kAttrLocal = 0x00000001;
inline constexpr uint32_t kAttrTypeEcho = 0x01000000;
inline constexpr uint32_t kAttrDeleted = 0x80000000;

// Subfield: word LoID, word HiID, dword length, then the data.
inline constexpr size_t kSubfieldHeaderSize = 8;
inline constexpr uint16_t kSubOAddress = 0;
inline constexpr uint16_t kSubSenderName = 2;
inline constexpr uint16_t kSubReceiverName = 3;
inline constexpr uint16_t kSubMsgId = 4;
inline constexpr uint16_t kSubSubject = 6;
inline constexpr uint16_t kSubPid = 7;
inline constexpr uint16_t kSubKludge = 2000;

// Index record, 8 bytes; record i stands for message number i + base message number.
inline constexpr size_t kIndexRecordSize = 8;
inline constexpr size_t kIndexReceiverCrc = 0;
inline constexpr size_t kIndexHeaderOffset = 4;
inline constexpr uint32_t kIndexUnused = 0xFFFFFFFF;

// The CRC of the format: the reflected 0xEDB88320 polynomial from 0xFFFFFFFF, stored
// without the final inversion. `lower_ascii` lower-cases A-Z first, as names and
// MSGIDs are hashed.
uint32_t Crc(const unsigned char* data, size_t n, bool lower_ascii);

// Appends the subfield `id` (HiID 0) with `data` to a header being built.
void AppendSubfield(std::vector<unsigned char>& header, uint16_t id, std::string_view data);

}  // namespace vuno::jam

#include "common/packed_stamp.h"

namespace vuno::jam {

// The stamp of a JAM date, its local wall-clock fields packed with the seconds halved;
// 0, which no last-run stamp lies below, for a date before 1980.
PackedStamp StampOfDate(uint32_t seconds);

// The JAM date of a stored message date (DOS date word, then DOS time word): the same
// wall-clock fields counted as seconds since 1970.
uint32_t DateOfStoredStamp(const unsigned char* stored);

}  // namespace vuno::jam
