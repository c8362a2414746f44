// Writes the seed corpora of the fuzz targets into the folder given as the only
// argument, one subfolder per target, from the fixture builders of testing/: sound and
// lightly damaged Squish bases, user files of both record sizes, configurations and
// area lists. Run at build time, so no binary seed is kept in the sources.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/bytes.h"
#include "testing/jam_builder.h"
#include "testing/msg_builder.h"
#include "testing/squish_builder.h"
#include "testing/squish_layout.h"
#include "testing/user_file_builder.h"

namespace {

namespace fs = std::filesystem;
namespace sq = vuno::testing::squish;
using vuno::testing::Bytes;
using vuno::testing::SquishBuilder;
using vuno::testing::SquishMessage;

// Numbers the seeds with one counter shared by all folders, so a name such as seed-7 occurs once
// per run, and a rerun with the same calls overwrites the same files. An empty `bytes` still
// leaves a file of length zero, which UserFileSeeds uses as a seed of its own.
bool Save(const fs::path& dir, const std::string& bytes) {
  static int serial = 0;
  fs::create_directories(dir);
  std::ofstream out(dir / ("seed-" + std::to_string(++serial)), std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// The arrival stamp is set equal to the written one because the walk compares and tallies by
// arrival; a test of the two dates apart has to change one afterwards.
SquishMessage Message(const std::string& from, int year, int month, int day,
                      const std::string& to = "All") {
  SquishMessage m;
  m.from = from;
  m.to = to;
  m.subject = "Test";
  m.date_written = vuno::testing::StoredDate(year, month, day, 12, 0, 0);
  m.date_arrived = m.date_written;
  m.text = "Hello\r";
  return m;
}

// These bases feed both SquishWalkSeeds and MessageBaseSeeds, so a base added here yields seeds
// for both targets. They run from an empty base, which has no frame to patch, to one with a free
// frame and shuffled frames.
std::vector<vuno::testing::SquishBase> Bases() {
  std::vector<vuno::testing::SquishBase> bases;
  bases.push_back(SquishBuilder().Build());
  bases.push_back(SquishBuilder().Add(Message("Anna", 1995, 3, 4)).Build());
  {
    // An empty sender takes the walk's kNoName branch, since its first byte is not printable.
    SquishMessage noname = Message("", 2026, 12, 22);
    // Names of 36 characters fill the sender field to its last byte, leaving no NUL, so a reader
    // must stop at the field's width.
    SquishMessage control = Message(std::string(36, 'W'), 1999, 1, 1, std::string(36, 'Q'));
    control.control = "\x01MSGID: 2:240/1 12345678";
    // SetPhysicalOrder gets five entries, one for each Add and AddFree call here; adding or
    // dropping a call means changing that list too.
    bases.push_back(SquishBuilder()
                        .Add(Message("Anna", 1995, 3, 4))
                        .Add(Message("Bob", 1980, 1, 1))
                        .AddFree(300, "old header")
                        .Add(noname)
                        .Add(control, 40)
                        .SetPhysicalOrder({3, 0, 2, 1, 4})
                        .Build());
  }
  // 2107 is the last year a seven-bit year counted from 1980 can hold. ReferenceWalk reads it as
  // 127 + 80 = 207, past the late table's base of 200, while the other years here (1980 to 2026)
  // fall before that table and give negative cells.
  bases.push_back(
      SquishBuilder().Add(Message("Carl", 2107, 12, 31)).SetBlankIndexRecords(4).Build());
  // Two messages are the fewest from which MessageBaseSeeds can make its dead-writer seed, as it
  // needs an earlier frame to name as the last one.
  bases.push_back(
      SquishBuilder().Add(Message("Anna", 1995, 3, 4)).Add(Message("Bob", 1995, 3, 5)).Build());
  return bases;
}

// Lowest byte first, matching LoadLe32 in the targets: 0x1E5A70A4 becomes A4 70 5A 1E. It serves
// for last-run stamps and also for the file lengths put before joined files.
std::string Stamp(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

void SquishWalkSeeds(const fs::path& dir) {
  for (const vuno::testing::SquishBase& base : Bases()) {
    const std::string sqd = vuno::testing::ToString(base.sqd);
    // Last run 0 makes every message with a nonzero stamp newer; option byte 0 picks the table
    // from 2100 and no failing reads. The byte is added as a char, so the zero really lands in the
    // string.
    Save(dir, Stamp(0) + '\0' + sqd);
    // By ReferenceWalk's shifts the high half, 0x1E5A, is year field 15, month 2, day 26: 26
    // February 1995. Anna's message of 4 March 1995 is thus newer and Bob's of 1980 is skipped.
    // Option byte 3 makes reads fail from the third on.
    Save(dir, Stamp(0x1E5A70A4) + '\x03' + sqd);
    // 0xC2 has both top bits set, which picks the table from 1970, and its low six bits make reads
    // fail from the second on.
    Save(dir, Stamp(0) + '\xC2' + sqd);
    // A chain that links back to its first frame.
    if (!base.message_frames.empty()) {
      // Works on a copy, as the base is const. With a single message front and back are the same
      // frame, which then links to itself; either way the walk meets an offset it has already seen
      // and reports damage.
      Bytes looped = base.sqd;
      vuno::testing::PatchLe32(looped, base.message_frames.back() + sq::kFrameNext,
                               base.message_frames.front());
      Save(dir, Stamp(0) + '\0' + vuno::testing::ToString(looped));
    }
  }
}

// Each seed is the length of the .SQD part, then the .SQD, then the .SQI, so the length marks
// where the index begins. A seed that changes the data file's size must write the new size in
// front.
void MessageBaseSeeds(const fs::path& dir) {
  for (const vuno::testing::SquishBase& base : Bases()) {
    Save(dir, Stamp(static_cast<uint32_t>(base.sqd.size())) + vuno::testing::ToString(base.sqd) +
                  vuno::testing::ToString(base.sqi));
    // A writer that died after linking its frame, before the header counted it.
    const uint32_t last = base.message_frames.empty() ? 0 : base.message_frames.back();
    // True when the last message's frame ends exactly at the end of the file. The dead-writer seed
    // moves the end of the base back to that frame's start, which would also cut off anything
    // stored behind it. The test for 0 comes first so that no length is read for a base without
    // messages.
    const bool last_at_end =
        last != 0 &&
        base.sqd.size() == last + sq::kFrameHeaderSize +
                               vuno::testing::ReadLe32(base.sqd, last + sq::kFrameLength);
    if (base.message_frames.size() >= 2 && last_at_end) {
      // Takes the header back by one message and leaves the frames and the index alone. With two
      // messages the count and high message become 1, the UID drops by one, the last frame is the
      // first message's, and the end is the second frame's offset, although that frame is still
      // there and linked.
      Bytes sqd = base.sqd;
      const uint32_t count = static_cast<uint32_t>(base.message_frames.size()) - 1;
      vuno::testing::PatchLe32(sqd, sq::kBaseNumMsg, count);
      vuno::testing::PatchLe32(sqd, sq::kBaseHighMsg, count);
      vuno::testing::PatchLe32(sqd, sq::kBaseUid, vuno::testing::ReadLe32(sqd, sq::kBaseUid) - 1);
      vuno::testing::PatchLe32(sqd, sq::kBaseLastFrame, base.message_frames[count - 1]);
      vuno::testing::PatchLe32(sqd, sq::kBaseEndFrame, base.message_frames[count]);
      Save(dir, Stamp(static_cast<uint32_t>(sqd.size())) + vuno::testing::ToString(sqd) +
                    vuno::testing::ToString(base.sqi));
    }
    // The last frame's length cut short, so the new frame would overlap it.
    if (!base.message_frames.empty()) {
      Bytes sqd = base.sqd;
      vuno::testing::PatchLe32(sqd, base.message_frames.back() + sq::kFrameLength, 1);
      Save(dir, Stamp(static_cast<uint32_t>(sqd.size())) + vuno::testing::ToString(sqd) +
                    vuno::testing::ToString(base.sqi));
    }
  }
}

std::vector<vuno::testing::JamBase> JamBases() {
  using vuno::testing::JamBuilder;
  using vuno::testing::JamDate;
  using vuno::testing::JamEchoMessage;
  std::vector<vuno::testing::JamBase> bases;
  bases.push_back(JamBuilder().Build());
  bases.push_back(JamBuilder().Add(JamEchoMessage("Anna", JamDate(1995, 3, 4, 12, 0, 0))).Build());
  {
    vuno::testing::JamMessage noname = JamEchoMessage("", JamDate(2026, 12, 22, 0, 0, 0));
    // Removes the first subfield altogether, which differs from keeping one with empty contents.
    noname.subfields.erase(noname.subfields.begin());
    vuno::testing::JamMessage old = JamEchoMessage(std::string(100, 'W'), 0);
    // 1979 lies before 1980, the first year a DOS date can express.
    old.date_written = JamDate(1979, 6, 1, 0, 0, 0);
    // The high-water mark of 199 lies below the base message number of 300. The date 7 February
    // 2106, 06:28:15 is the last second an unsigned 32-bit Unix time can hold.
    bases.push_back(JamBuilder()
                        .SetBaseMessageNumber(300)
                        .SetHighWater(199)
                        .Add(JamEchoMessage("Anna", JamDate(1995, 3, 4, 12, 0, 0)))
                        .AddDeleted(JamEchoMessage("Gone", JamDate(1996, 1, 1, 0, 0, 0)))
                        .AddGap()
                        .Add(noname)
                        .Add(old)
                        .Add(JamEchoMessage("\x8E" "rger", JamDate(2106, 2, 7, 6, 28, 15)))
                        .Regrow(0, {vuno::testing::jam_id::kPath, 0, "240/1"})
                        .Build());
  }
  return bases;
}

// Uses the same three prefixes as SquishWalkSeeds, followed by the header file alone, without text
// or index.
void JamWalkSeeds(const fs::path& dir) {
  for (const vuno::testing::JamBase& base : JamBases()) {
    const std::string jhr = vuno::testing::ToString(base.jhr);
    Save(dir, Stamp(0) + '\0' + jhr);
    Save(dir, Stamp(0x1E5A70A4) + '\x03' + jhr);
    Save(dir, Stamp(0) + '\xC2' + jhr);
  }
}

void JamAppendSeeds(const fs::path& dir) {
  for (const vuno::testing::JamBase& base : JamBases()) {
    // Two lengths are enough to part three files: header file, then text file, and the index is
    // whatever remains.
    const std::string files = vuno::testing::ToString(base.jhr) + vuno::testing::ToString(base.jdt) +
                              vuno::testing::ToString(base.jdx);
    Save(dir, Stamp(static_cast<uint32_t>(base.jhr.size())) + Stamp(static_cast<uint32_t>(base.jdt.size())) + files);
    // A writer that died while writing a header: part of one at the end.
    const std::string cut = vuno::testing::ToString(base.jhr) + std::string("JAM\0\1\0\0\0\x40", 9);
    // The first length counts the nine torn bytes too, so they stay at the end of the header file
    // instead of running into the text file.
    Save(dir, Stamp(static_cast<uint32_t>(cut.size())) + Stamp(static_cast<uint32_t>(base.jdt.size())) + cut +
                  vuno::testing::ToString(base.jdt) + vuno::testing::ToString(base.jdx));
  }
}

void UserFileSeeds(const fs::path& dir) {
  using vuno::testing::UserFileBuilder;
  using vuno::testing::UserRecordSize;
  Save(dir, "");
  // The third name fills all 36 bytes and so has no NUL to end it.
  Save(dir, vuno::testing::ToString(
                UserFileBuilder().Add("Anna").Add("Bob").Add(std::string(36, 'C')).Build()));
  // The 100-byte tail holds a whole 36-byte name, so Bob counts and two names are expected.
  Save(dir,
       vuno::testing::ToString(UserFileBuilder().Add("Anna").AppendPartial(100, "Bob").Build()));
  // Here the tail is only 20 bytes, shorter than the name field: 920 + 36 is past the end at 940,
  // so Dora is not counted and two names are expected.
  Save(dir, vuno::testing::ToString(UserFileBuilder(UserRecordSize::k460)
                                        .Add("Anna")
                                        .Add("Bob", 1)
                                        .AppendPartial(20, "Dora")
                                        .Build()));
}

void ConfigurationSeeds(const fs::path& dir) {
  Save(dir,
       "; vuno configuration\r\nSetAuto\r\nNoTone\r\nStopOnError\r\nMaxUser C:\\Max\\\r\n"
       "Address 2:240/1234.0\r\nEchoArea C:\\Echo\\Stats\r\nMecFile Misc \\\r\nMecBestCount 10\r\n"
       "LogFile VUNO.LOG\r\nNoDispUser Sysop_Name\r\nNoDispUser K\x94nig\r\nBestCount 100\r\n"
       "StartLog\r\nLastDay 01\r\nLastMon 03\r\nLastYea 95\r\nLastHou 12\r\nLastMin 00\r\nLastSec "
       "00\r\n");
  // Bare line feeds, no line end after the last line, a key without a value, and numbers out of
  // range: month 13, minute 64, and a year too large for 32 bits.
  Save(dir, "SetAuto\nStartLog\nLastDay -5\nLastMon 13\nLastYea 99999999999\nLastHou\nLastMin 64");
  // 70000 does not fit in 16 bits, and 0x1A is the old DOS end-of-file character, here with a
  // further setting behind it.
  Save(dir, "MecBestCount 0\r\nBestCount 70000\r\n" + std::string(300, 'M') +
                "\r\nNoDispUser \r\n\x1AMaxUser x\r\n");
  // A configuration a run read, then the file as a sysop edited it during the run.
  const std::string read = "SetAuto\r\nStartLog\r\nLastDay 01\r\nLastYea 95\r\nMecFile\r\n";
  // Three 0xFF bytes part the configuration as read from the file as edited.
  Save(dir, read + "\xFF\xFF\xFF; edited\r\n" + read);
  Save(dir, read + "\xFF\xFF\xFF" + "SetAuto\r\nStartLog\r\nLastDay 02\r\nLastYea 1995\r\n");
  // Only the first half starts with a UTF-8 byte order mark, and the edited half has lost SetAuto
  // and MecFile.
  Save(dir, "\xEF\xBB\xBF" + read + "\xFF\xFF\xFFStartLog\r\nLastDay 01\r\nLastYea 95\r\n");
}

void AreaListSeeds(const fs::path& dir) {
  Save(dir, "area\r\n  bad\r\nc1\r\nmissing\r\n\r\n");
  // The literals are split after \x01 because C and D are hex digits and would otherwise be read
  // as part of the escape. The last line has no line end.
  Save(dir,
       "AREA\t\r\nAB\x01"
       "C\r\nABC\x01"
       "DE\r\nA\r\n" +
           std::string(300, 'a') + "\r\nlast");
  // The explicit length is needed because the text holds a NUL, where construction from a plain
  // literal would stop.
  Save(dir, std::string("a\x81\r\nb  \r\nc\0d\r\n", 13));
  Save(dir, "jam\r\nkam\r\nj1\r\nk12\r\narea\r\n");
  // A byte order mark stands at the start of the file and again at the start of the second line,
  // where it is no longer a file's mark.
  Save(dir, "\xEF\xBB\xBF" "area\r\n\xEF\xBB\xBF" "c1\r\n");
}

// Last run 1 March 1995; flags; the file: stamps in each layout, zero stamps with and
// without a birth time, date texts of both forms, a mark record, a cut file.
void MsgFileSeeds(const fs::path& dir) {
  using vuno::testing::MsgFields;
  const std::string last_run = "\x00\x60\x61\x1E";
  const auto save = [&](char flags, const std::string& born, const MsgFields& f, size_t cut = 0) {
    vuno::testing::Bytes bytes = vuno::testing::BuildMsgFile(f);
    if (cut != 0) bytes.resize(cut);
    Save(dir, last_run + flags + born + vuno::testing::ToString(bytes));
  };
  MsgFields plain = vuno::testing::MsgEcho("Anna", 1995, 4, 1);
  save(0, "", plain);
  save(2, "", plain);
  MsgFields time_first = plain;
  time_first.arrived = vuno::testing::MsgStampTimeFirst(1995, 4, 2, 3, 4, 6);
  save(0, "", time_first);
  MsgFields zero = plain;
  zero.arrived = {};
  zero.written = {};
  zero.ascii_date = "01 Jan 86  02:34:56";
  save(1, "\x00\x60\x82\x1E", zero);
  save(2, "", zero);
  // Only the date text changes; both stamps stay zero, so this is the weekday form of the date
  // without seconds.
  zero.ascii_date = "Mon  1 Jan 96 02:34";
  save(0, "", zero);
  MsgFields mark = plain;
  mark.subject = "HighWater mark";
  mark.text = "";
  save(2, "", mark);
  // 189 bytes is one short of the 190-byte fixed header of a stored message.
  save(0, "", plain, 189);
}

void MsgNameSeeds(const fs::path& dir) {
  // 65535 and 65536 lie on either side of the 16-bit limit. The escapes stand in literals of their
  // own because the digits of the names would otherwise extend them.
  Save(dir, "\x01" "1.msg/\x02" "2.MSG/\x03" "002.msg/\x01lastread/\x05" "65535.msg/\x05" "65536.msg");
  // Three spellings of number 7, then number 0, a name without a number, and one whose extension
  // is not the last part.
  Save(dir, "\x07" "7.msg/\x07" "7.MSG/\x07" "07.Msg/\x01" "0.msg/\x01.msg/\x01" "9.msg.tmp");
}

// A character set's number, then a name: plain, with markup and quotes, with control
// bytes, in CP437 and CP866 letters, in UTF-8 and in broken UTF-8.
void WebTextSeeds(const fs::path& dir) {
  Save(dir, std::string("\x00") + "Anna Schmidt");
  Save(dir, std::string("\x00") + "<b>\"Tom\" & 'Jerry'</b> [red]");
  Save(dir, std::string("\x01") + "tab\there\x01\x7F\r\n");
  Save(dir, std::string("\x00") + "\x8E" "rger \x84\x94\x81\xE1 \xB3\xC4\xDB");
  Save(dir, std::string("\x02") + "\x8F\xA5\xE2\xE0 \x88\xA2\xA0\xAD\xAE\xA2");
  // 0x85 and 0x9F are control characters in Latin-1, so they must not reach the UTF-8 text, while
  // 0xFC is a letter.
  Save(dir, std::string("\x03") + "J\xFCrgen M\xFCller \x85\x9F");
  // Well-formed sequences of two, three and four bytes, which must come through unchanged.
  Save(dir, std::string("\x04") + "\xD0\x9F\xD1\x91\xD1\x82\xD1\x80 \xE2\x82\xAC \xF0\x9F\x98\x80");
  // In the JSON check the overlong C0 AF gives two U+FFFD, the surrogate ED A0 80 three, F4 90 80
  // 80 (above U+10FFFF) four, and the cut-off E2 82 only one, being a valid start: ten in all. C2
  // 85 is valid UTF-8 but a control character, so it stays in JSON and not in the converted text.
  Save(dir, std::string("\x04") + "\xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80 \xE2\x82 \xC2\x85");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  // The order of these calls sets the seed numbers, so a seed added to an early function renames
  // all later ones.
  SquishWalkSeeds(root / "fuzz_squish_walk");
  MessageBaseSeeds(root / "fuzz_message_base");
  JamWalkSeeds(root / "fuzz_jam_walk");
  JamAppendSeeds(root / "fuzz_jam_append");
  UserFileSeeds(root / "fuzz_user_file");
  ConfigurationSeeds(root / "fuzz_configuration");
  AreaListSeeds(root / "fuzz_area_list");
  MsgFileSeeds(root / "fuzz_msg_file");
  MsgNameSeeds(root / "fuzz_msg_names");
  WebTextSeeds(root / "fuzz_web_text");
  return 0;
}
