// Fixture byte edits; every field goes through the little-endian helpers.
#include "testing/bytes.h"

#include <fstream>

#include "common/le_bytes.h"

namespace vuno::testing {

Bytes ToBytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

std::string ToString(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Growing comes first because the resize may move the buffer, so the pointer is taken afterwards.
// Patching at offset 6 of a 3-byte buffer leaves 10 bytes, with bytes 3 to 5 zero.
void PatchLe32(Bytes& bytes, size_t offset, uint32_t value) {
  if (bytes.size() < offset + 4) bytes.resize(offset + 4, 0);
  StoreLe32(bytes.data() + offset, value);
}

void PatchLe16(Bytes& bytes, size_t offset, uint16_t value) {
  if (bytes.size() < offset + 2) bytes.resize(offset + 2, 0);
  StoreLe16(bytes.data() + offset, value);
}

void PatchByte(Bytes& bytes, size_t offset, unsigned char value) {
  if (bytes.size() < offset + 1) bytes.resize(offset + 1, 0);
  bytes[offset] = value;
}

// `data` must not view `bytes` itself, since growing may move the storage it points to.
void PatchBytes(Bytes& bytes, size_t offset, std::string_view data) {
  if (bytes.size() < offset + data.size()) bytes.resize(offset + data.size(), 0);
  for (size_t i = 0; i < data.size(); ++i) bytes[offset + i] = static_cast<unsigned char>(data[i]);
}

uint32_t ReadLe32(const Bytes& bytes, size_t offset) {
  // The offset is tested first because the unsigned subtraction would wrap for an offset past the
  // end.
  if (offset > bytes.size() || bytes.size() - offset < 4) return 0;
  return LoadLe32(bytes.data() + offset);
}

void Cut(Bytes& bytes, size_t size) {
  if (bytes.size() > size) bytes.resize(size);
}

bool WriteBytesFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what the stream still buffers, so a write that fails only then also shows in
  // the result.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace vuno::testing
