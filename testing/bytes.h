// Byte buffers of the test fixtures and the few edits tests make to them afterwards
// (patch a field, cut a file), so damage is applied to a sound fixture in one line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vuno::testing {

using Bytes = std::vector<unsigned char>;

// The bytes of a string (raw, any byte value).
Bytes ToBytes(std::string_view s);
// The string of bytes (raw).
std::string ToString(const Bytes& b);

// Overwrite a little-endian dword / word / byte at `offset`; the buffer grows with
// zeros when the field reaches past its end.
void PatchLe32(Bytes& bytes, size_t offset, uint32_t value);
void PatchLe16(Bytes& bytes, size_t offset, uint16_t value);
void PatchByte(Bytes& bytes, size_t offset, unsigned char value);
// Copy `data` over the buffer at `offset`, growing it when needed.
void PatchBytes(Bytes& bytes, size_t offset, std::string_view data);
// Read a little-endian dword at `offset`; 0 when it is not wholly inside.
uint32_t ReadLe32(const Bytes& bytes, size_t offset);
// Writes `bytes` as the whole file `path`; false when it cannot be written.
[[nodiscard]] bool WriteBytesFile(const std::string& path, const Bytes& bytes);
// Cut the buffer to `size` bytes (no change when it is already shorter).
void Cut(Bytes& bytes, size_t size);

}  // namespace vuno::testing
