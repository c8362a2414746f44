#include "scan/area_line.h"

namespace vuno::scan {

namespace {
bool Printable(unsigned char c) { return c >= 0x20 && c <= 0x7E; }
}  // namespace

std::string AreaBasePath(std::string_view piece) {
  // The list is read as C strings: nothing after a NUL byte exists.
  piece = piece.substr(0, piece.find('\0'));
  const size_t first = piece.find_first_not_of(' ');
  std::string line(first == std::string_view::npos ? std::string_view() : piece.substr(first));
  const size_t n = line.size();
  if (n < 3) return line;
  // p starts on the terminator, which is never printable, so the first step cuts nothing.
  size_t length = n;
  size_t p = n;
  do {
    if (p < length && !Printable(static_cast<unsigned char>(line[p]))) length = p;
    --p;
  } while (length >= 3 && p + 3 > length);
  line.resize(length);
  return line;
}

}  // namespace vuno::scan
