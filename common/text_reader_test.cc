/*
 * Checks the text reader's pieces, end-of-file state and byte positions against small files held
 * in memory. Most cases go through ReadAll, which reads a whole file and notes the reader's state
 * after each piece. The pipe cases use TrickleSource instead, which hands over at most two bytes a
 * read, to show that the reader neither waits for more than it needs nor loses bytes between
 * reads.
 */
#include "common/text_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace vuno {
namespace {

struct Piece {
  std::string text;
  bool eof_after;
  uint64_t position_after;
};

std::vector<Piece> ReadAll(std::string_view file) {
  MemoryByteSource source(std::vector<unsigned char>(file.begin(), file.end()));
  TextReader reader(source);
  std::vector<Piece> pieces;
  std::string piece;
  while (reader.ReadPiece(piece)) pieces.push_back({piece, reader.at_eof(), reader.raw_position()});
  EXPECT_TRUE(reader.at_eof());
  return pieces;
}

TEST(TextReader, CrLfArrivesAsOneLineEndAndPositionsCountFileBytes) {
  const auto pieces = ReadAll("SetAuto\r\nStartLog\r\nLastDay 05\r\n");
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].text, "SetAuto\n");
  // "SetAuto" and "StartLog" with their CR LF take 9 and 10 bytes of the file, though the pieces
  // hold only 8 and 9 characters.
  EXPECT_EQ(pieces[1].position_after, 19u);
  EXPECT_EQ(pieces[2].text, "LastDay 05\n");
  // The LF completes the piece before any read meets the end; only the next, failing ReadPiece
  // sets the end-of-file state.
  EXPECT_FALSE(pieces[2].eof_after);
}

TEST(TextReader, LoneCrIsAnOrdinaryByte) {
  const auto pieces = ReadAll("a\rb\r\r\nc");
  ASSERT_EQ(pieces.size(), 2u);
  // Of the two CRs in a row, the first is followed by a CR and stays; the second joins the LF.
  EXPECT_EQ(pieces[0].text, "a\rb\r\n");
  EXPECT_EQ(pieces[1].text, "c");
  EXPECT_TRUE(pieces[1].eof_after);
}

TEST(TextReader, CtrlZEndsTheFile) {
  const auto pieces = ReadAll("one\n\x1Atwo\n");
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].text, "one\n");
}

TEST(TextReader, LastLineWithoutLineEndMeetsTheEnd) {
  const auto pieces = ReadAll("one\ntwo");
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_FALSE(pieces[0].eof_after);
  EXPECT_TRUE(pieces[1].eof_after);
}

TEST(TextReader, LongLinesComeInPiecesOf254) {
  const std::string line(300, 'x');
  const auto pieces = ReadAll(line + "\n" + std::string(254, 'y') + "\n");
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[0].text, std::string(254, 'x'));
  EXPECT_EQ(pieces[1].text, std::string(46, 'x') + "\n");
  // 254 characters fill the piece before its LF is read, so the LF arrives as a piece of its own.
  EXPECT_EQ(pieces[2].text, std::string(254, 'y'));
  EXPECT_EQ(pieces[3].text, "\n");
}

TEST(TextReader, ReadsAcrossBufferBoundaries) {
  std::string file;
  // The lines add up to 228,890 bytes, over three times the reader's buffer of 65,536.
  for (int i = 0; i < 20000; ++i) file += "line " + std::to_string(i) + "\r\n";
  const auto pieces = ReadAll(file);
  ASSERT_EQ(pieces.size(), 20000u);
  EXPECT_EQ(pieces[19999].text, "line 19999\n");
  EXPECT_EQ(pieces[19999].position_after, file.size());
}

// A pipe whose writer has written two bytes at a time: each line must be had without
// waiting for the bytes after it, which may not have been written yet.
class TrickleSource : public MemoryByteSource {
 public:
  using MemoryByteSource::MemoryByteSource;
  size_t ReadAt(uint64_t, unsigned char*, size_t) override {
    ADD_FAILURE() << "a read that waits for the whole buffer";
    return 0;
  }
  size_t ReadSomeAt(uint64_t offset, unsigned char* dst, size_t n) override {
    // The qualified call goes round the ReadAt override above, which would fail the test.
    const size_t got = MemoryByteSource::ReadAt(offset, dst, n < 2 ? n : 2);
    delivered = std::max<uint64_t>(delivered, offset + got);
    return got;
  }
  uint64_t delivered = 0;
};

TEST(TextReader, HandsOverEachLineOfAPipeAsItComes) {
  const std::string file = "one\r\ntwo\n" + std::string(300, 'x') + "\nlast";
  TrickleSource source(std::vector<unsigned char>(file.begin(), file.end()));
  TextReader reader(source);
  std::string piece;
  ASSERT_TRUE(reader.ReadPiece(piece));
  EXPECT_EQ(piece, "one\n");
  // The first line is 5 bytes long, and reads of two bytes reach its LF at offset 6; more would
  // mean reading ahead.
  EXPECT_LE(source.delivered, 6u);
  std::vector<std::string> rest;
  while (reader.ReadPiece(piece)) rest.push_back(piece);
  EXPECT_EQ(rest, (std::vector<std::string>{"two\n", std::string(254, 'x'), std::string(46, 'x') + "\n", "last"}));
  EXPECT_TRUE(reader.at_eof());
}

TEST(TextReader, AByteOrderMarkThatComesInPiecesIsPassedOver) {
  // The first read brings EF BB, the second BF and the "n", which must stay in the buffer as text.
  const std::string file = "\xEF\xBB\xBFnet\n";
  TrickleSource source(std::vector<unsigned char>(file.begin(), file.end()));
  TextReader reader(source);
  reader.SkipByteOrderMark();
  std::string piece;
  ASSERT_TRUE(reader.ReadPiece(piece));
  EXPECT_EQ(piece, "net\n");
}

TEST(TextReader, EmptyFileGivesNoPiece) { EXPECT_TRUE(ReadAll("").empty()); }

TEST(TextReader, ByteOrderMarkIsPassedOverOnlyAtTheStart) {
  for (const char* file : {"\xEF\xBB\xBFline\n", "line\n"}) {
    MemoryByteSource source(std::vector<unsigned char>(file, file + std::strlen(file)));
    TextReader reader(source);
    reader.SkipByteOrderMark();
    std::string piece;
    ASSERT_TRUE(reader.ReadPiece(piece));
    EXPECT_EQ(piece, "line\n");
    // The position is 8 with the mark and 5 without it.
    EXPECT_EQ(reader.raw_position(), std::strlen(file));
  }
  // The file ends inside the mark, so both bytes must come out as ordinary text.
  const std::string two_bytes = "\xEF\xBB";
  MemoryByteSource source(std::vector<unsigned char>(two_bytes.begin(), two_bytes.end()));
  TextReader reader(source);
  reader.SkipByteOrderMark();
  std::string piece;
  ASSERT_TRUE(reader.ReadPiece(piece));
  EXPECT_EQ(piece, two_bytes);
}

}  // namespace
}  // namespace vuno
