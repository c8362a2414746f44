/*
 * Builds boards on disk for the end-to-end tests and runs the programs on them. Tests describe
 * messages once, in Squish form; the Add methods write them as they are or convert them to JAM or
 * *.MSG, so the same writers and dates can be counted from each kind of base. Areas and files must
 * be in place before Run, which passes through RunWith to start the program in the board's folder.
 * A Squish or JAM base that can't be written throws, which stops the test during setup.
 */
#include "tests/e2e/e2e_board.h"

#include <algorithm>
#include <stdexcept>

namespace vuno::e2e {

// The list is built on the first call and lives until the process ends, so the references
// ProgramNamed returns into it stay valid.
const std::vector<Program>& AllPrograms() {
  static const std::vector<Program> programs = {
      {"vuno", VUNO_PROGRAM, false, true},
      {"vuno-de", VUNO_DE_PROGRAM, true, true},
      {"vuno-dos", VUNO_DOS_PROGRAM, false, false},
      {"vuno-dos-de", VUNO_DOS_DE_PROGRAM, true, false},
  };
  return programs;
}

const Program& ProgramNamed(const std::string& name) {
  for (const Program& p : AllPrograms()) {
    if (name == p.name) return p;
  }
  throw std::invalid_argument(name);
}

std::string Banner(const Program& program) {
  if (!program.threaded) return "\nScribeTally DOS-Version 0.12\xE1 from 22.Feb.1995\n";
  return "\nScribeTally OS2-Version 0.13B from 26.II.95 by the vuno project"
         "\nSquish and MsgAPI are trademarks of their respective holder.\n";
}

std::string Notice(const Program& program) {
  if (program.german) {
    // The literal is split after \x94 because a hex escape takes in every hex digit that follows,
    // and the "c" of "chtest" is one.
    return "\n Wenn du m\x94" "chtest, kann ich dich in meine Info-Liste aufnehnem,"
           "\n und so wirst du automatisch von Bugfixes benachrichtet."
           "\n Sende einfach eine NetMail an 2:9999/9999\n";
  }
  return "\n If you want, i add you to my CC-List, and so"
         "\n you will be informed, as soon as a new"
         "\n version or a bug fix of VUNO is released,"
         "\n For this purpose send a netmail to 2:9999/9999.\n";
}

void Board::AddArea(const std::string& base, const std::vector<testing::SquishMessage>& messages,
                    testing::SuffixCase suffix) {
  testing::SquishBuilder builder;
  for (const testing::SquishMessage& m : messages) builder.Add(m);
  if (!builder.Build().Write(dir.Path(base), suffix)) throw std::runtime_error("cannot write " + base);
}

void Board::AddJamArea(const std::string& base, const std::vector<testing::SquishMessage>& messages,
                       testing::SuffixCase suffix) {
  testing::JamBuilder builder;
  for (const testing::SquishMessage& m : messages) builder.Add(AsJamMessage(m));
  if (!builder.Build().Write(dir.Path(base), suffix)) throw std::runtime_error("cannot write " + base);
}

void Board::AddMsgArea(const std::string& base, const std::vector<testing::SquishMessage>& messages,
                       std::string (*name)(int number)) {
  // Without a naming function, number 2 becomes "2.msg".
  const auto name_of = [&](int number) { return name != nullptr ? name(number) : std::to_string(number) + ".msg"; };
  testing::MsgFields mark;
  mark.from = "CrashMail II";
  mark.subject = "HighWater mark";
  mark.text = "";
  dir.MakeDir(base);
  dir.WriteFile(base + "/" + name_of(1), testing::BuildMsgFile(mark));
  int number = 2;
  for (const testing::SquishMessage& m : messages) {
    dir.WriteFile(base + "/" + name_of(number++), testing::BuildMsgFile(AsMsgFields(m)));
  }
}

testing::MsgFields AsMsgFields(const testing::SquishMessage& message) {
  testing::MsgFields f;
  f.from = message.from;
  f.to = message.to;
  f.subject = message.subject;
  f.ascii_date = message.date_text;
  // std::copy checks no bounds: the target stamps must be at least as long as the source ones.
  std::copy(message.date_written.begin(), message.date_written.end(), f.written.begin());
  std::copy(message.date_arrived.begin(), message.date_arrived.end(), f.arrived.begin());
  // Control lines go ahead of the text in one string. The closing NUL is built by count, since
  // appending "\0" as a literal would add nothing.
  f.text = message.control + message.text + std::string(1, '\0');
  return f;
}

namespace {

// Unpacks a DOS stamp of two little-endian words, date first. 20 December 2026 is stored as 94 5D,
// or 0x5D94: the top seven bits give 46 (1980 + 46), the next four 12, the last five 20. Seconds
// are kept halved, hence the doubling.
uint32_t JamDateOf(const testing::StoredStamp& s) {
  const int date = s[0] | (s[1] << 8);
  const int time = s[2] | (s[3] << 8);
  return testing::JamDate(1980 + (date >> 9), (date >> 5) & 0x0F, date & 0x1F, time >> 11, (time >> 5) & 0x3F,
                          (time & 0x1F) * 2);
}

}  // namespace

// Unlike AsMsgFields, this leaves out the message's control lines, so a test that needs kludges in
// a JAM area must add them itself.
testing::JamMessage AsJamMessage(const testing::SquishMessage& message) {
  testing::JamMessage m;
  m.date_written = JamDateOf(message.date_written);
  m.date_processed = JamDateOf(message.date_arrived);
  m.attribute = testing::kJamTypeEcho;
  namespace id = testing::jam_id;
  m.subfields = {{id::kSenderName, 0, message.from}, {id::kReceiverName, 0, message.to},
                 {id::kSubject, 0, message.subject}};
  m.text = message.text;
  return m;
}

testing::RunResult Board::Run(const Program& program, std::vector<std::string> args) const {
  testing::RunRequest request;
  request.args = std::move(args);
  return RunWith(program, std::move(request));
}

// The request is a copy, so the caller's own stays unchanged. Program and folder are overwritten,
// while TZ is added to the variables already set; UTC keeps results independent of the machine's
// time zone.
testing::RunResult Board::RunWith(const Program& program, testing::RunRequest request) const {
  request.program = program.path;
  request.working_dir = dir.path();
  request.env.emplace_back("TZ", "UTC");
  return testing::RunProgram(request);
}

testing::SquishMessage Arrived(const std::string& from, int year, int month, int day, int hour,
                               int minute, int second) {
  testing::SquishMessage m;
  m.from = from;
  m.to = "All";
  m.subject = "Test";
  m.date_written = testing::StoredDate(year, month, day, hour, minute, second);
  // Both stamps are equal; a test that needs them to differ must change one afterwards.
  m.date_arrived = m.date_written;
  m.text = "Hello\r";
  return m;
}

}  // namespace vuno::e2e
