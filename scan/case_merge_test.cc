/*
 * Checks which entries MergeNameCase joins under a charset, which spelling is shown, where the
 * merged entry lands and that both figures are summed.
 */
#include "scan/case_merge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vuno::scan {
namespace {

WriterEntry Entry(const std::string& name, uint64_t count, uint64_t text_bytes = 0) {
  WriterEntry entry;
  // No terminator is copied; name_length gives the end of the name, which must fit the field.
  std::memcpy(entry.name, name.data(), name.size());
  entry.name_length = static_cast<uint8_t>(name.size());
  entry.msgCount = count;
  entry.text_bytes = text_bytes;
  return entry;
}

struct Merged {
  std::string name;
  uint64_t count;
  bool operator==(const Merged&) const = default;
};

// Takes its own copy, since the merge replaces the vector's contents and the table rows must stay
// as written.
std::vector<Merged> Merge(std::vector<WriterEntry> writers, Charset charset = Charset::kCp437) {
  MergeNameCase(writers, NameCase(charset));
  std::vector<Merged> merged;
  for (const WriterEntry& writer : writers) merged.push_back({std::string(writer.Name()), writer.msgCount});
  return merged;
}

// In the first row John Doe takes over from JOHN DOE with 3 against 1, and john doe with 2 does
// not displace it; the sum 6 stays at the first place. In the second the counts tie at 3 and J
// sorts before j.
TEST(CaseMerge, SpellingShown) {
  const struct {
    const char* what;
    std::vector<WriterEntry> writers;
    std::vector<Merged> merged;
    Charset charset = Charset::kCp437;
  } cases[] = {
      {"the spelling with the most messages",
       {Entry("JOHN DOE", 1), Entry("Anna", 2), Entry("John Doe", 3), Entry("john doe", 2)},
       {{"John Doe", 6}, {"Anna", 2}}},
      {"equal counts: the first in byte order",
       {Entry("john doe ", 3), Entry("John Doe", 3), Entry(" JOHN DOE", 1)},
       {{"John Doe", 7}}},
      {"a blank at the end orders after the name",
       {Entry("Anna ", 2), Entry("Anna", 2)},
       {{"Anna", 4}}},
      {"inner blanks and other letters stay apart",
       {Entry("John  Doe", 1), Entry("John Doe", 1), Entry("Jon Doe", 1)},
       {{"John  Doe", 1}, {"John Doe", 1}, {"Jon Doe", 1}}},
      {"CP437 umlauts", {Entry("J\x94rg", 1), Entry("J\x99RG", 2)}, {{"J\x99RG", 3}}},
      {"CP866 Cyrillic", {Entry("\x88\xA2\xA0\xAD", 4), Entry("\x88\x82\x80\x8D", 1)}, {{"\x88\xA2\xA0\xAD", 5}},
       Charset::kCp866},
      {"CP866 bytes are not CP437 letters", {Entry("\x88\xA2\xA0\xAD", 4), Entry("\x88\x82\x80\x8D", 1)},
       {{"\x88\xA2\xA0\xAD", 4}, {"\x88\x82\x80\x8D", 1}}},
      {"UTF-8", {Entry("\xD0\x98\xD0\xB2", 1), Entry("\xD0\x98\xD0\x92", 1)}, {{"\xD0\x98\xD0\x92", 2}},
       Charset::kUtf8},
  };
  for (const auto& c : cases) EXPECT_EQ(Merge(c.writers, c.charset), c.merged) << c.what;
}

// BOB wins the name with 2 messages against 1, but the entry keeps bob's place ahead of Anna and
// holds 10 + 20 text bytes.
TEST(CaseMerge, FiguresAddUp) {
  std::vector<WriterEntry> writers = {Entry("bob", 1, 10), Entry("Anna", 1, 5), Entry("BOB", 2, 20)};
  MergeNameCase(writers, NameCase(Charset::kCp437));
  ASSERT_EQ(writers.size(), 2u);
  EXPECT_EQ(writers[0].Name(), "BOB");
  EXPECT_EQ(writers[0].msgCount, 3u);
  EXPECT_EQ(writers[0].text_bytes, 30u);
  EXPECT_EQ(writers[1].text_bytes, 5u);
}

}  // namespace
}  // namespace vuno::scan
