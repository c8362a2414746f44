/*
 * Fills a board with 23 messages from a fixed table of writers and works out from that same table
 * how many fall on each hour and weekday. A running number that goes on from writer to writer
 * picks day, hour, receiver, subject, length and area, so the loops in MakeWebBoard, WebBoardHours
 * and WebBoardWeekdays must walk the table alike. The other functions parse USER.LST and MSG.LST
 * with patterns, so that a web report can be checked against the lists.
 */
#include "tests/e2e/web_board.h"

#include <regex>

#include "testing/user_file_builder.h"

namespace vuno::e2e {

namespace {

struct Writer {
  std::string name;
  int messages;
};

// Every writer's messages arrive on 2024-06-03 (a Monday) to 2024-06-05, at hours
// 9, 14 and 23 in turn.
const std::vector<Writer>& Writers() {
  // The order counts as well as the numbers: moving a writer shifts the days, hours and areas of
  // the messages behind him.
  static const std::vector<Writer> writers = {
      {"Anna Smith", 6},       {"<script>alert(1)</script>", 5}, {"Quote\"Amp&Co", 4},
      {"Ctl\x01X", 3},         {"M\x81ller", 2},                 {"Hidden Hugo", 2},
      {"Bob", 1},
  };
  return writers;
}

constexpr int kHours[] = {9, 14, 23};

// Translates only the one high byte used in the table, 0x81, to the two bytes of its UTF-8 form. A
// name with another such byte needs its own case here.
std::string Cp437ToUtf8(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    if (c == '\x81') {
      out += "\xC3\xBC";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

void MakeWebBoard(Board& board, const std::string& config) {
  std::vector<testing::SquishMessage> net, echo;
  // Runs from 0 to 22 without starting again for a new writer. Number 6, the second writer's
  // first, arrives on 3 June at 9:30 for "All" as "Re: Hello" with 70 characters, in net.
  int n = 0;
  for (const Writer& w : Writers()) {
    for (int i = 0; i < w.messages; ++i, ++n) {
      testing::SquishMessage m = Arrived(w.name, 2024, 6, 3 + n % 3, kHours[n % 3], 30, 0);
      m.to = n % 4 == 0 ? "Sysop" : n % 4 == 1 ? "<b>bold</b> & co" : "All";
      m.subject = n % 2 == 0 ? "Re: Hello" : "Hello";
      m.text = std::string(static_cast<size_t>(10 * (n + 1)), 'x');
      (n % 2 == 0 ? net : echo).push_back(m);
    }
  }
  board.AddArea("net", net);
  board.AddArea("echo", echo);
  board.Write("liste.lst", "net\r\necho\r\nmissing\r\n");
  testing::UserFileBuilder users;
  for (const Writer& w : Writers()) {
    // Bob writes a message but stays out of the user file.
    if (w.name != "Bob") users.Add(w.name);
  }
  board.Write("user.bbs", testing::ToString(users.Build()));
  // The name is written with an underscore for its space. The caller's lines follow on lines of
  // their own.
  board.Write("vuno.cfg", "NoDispUser Hidden_Hugo\r\n" + config);
}

std::vector<std::pair<uint64_t, std::string>> RankingOf(const std::string& user_lst) {
  std::vector<std::pair<uint64_t, std::string>> lines;
  static const std::regex line("  (\\d+) => ([^\n]*)\n");
  for (std::sregex_iterator it(user_lst.begin(), user_lst.end(), line), end; it != end; ++it) {
    lines.emplace_back(std::stoull((*it)[1]), Cp437ToUtf8((*it)[2]));
  }
  return lines;
}

// The list has the day first, so "03/06" comes back as "06-03". A match needs a line break before
// it and does not take the one after it, so neighbouring lines are all found.
std::vector<std::pair<std::string, uint64_t>> DaysOf(const std::string& msg_lst) {
  std::vector<std::pair<std::string, uint64_t>> days;
  static const std::regex line("\n (\\d\\d)/(\\d\\d) -> +(\\d+) MSGs ");
  for (std::sregex_iterator it(msg_lst.begin(), msg_lst.end(), line), end; it != end; ++it) {
    days.emplace_back((*it)[2].str() + "-" + (*it)[1].str(), std::stoull((*it)[3]));
  }
  return days;
}

uint64_t GrandTotalOf(const std::string& msg_lst) {
  static const std::regex total("=> +(\\d+)\n$");
  std::smatch m;
  // Without a total line the result is the largest 64-bit number, which cannot pass for a real
  // count as 0 could.
  return std::regex_search(msg_lst, m, total) ? std::stoull(m[1]) : ~uint64_t{0};
}

// Gives 8 at hour 9, 8 at hour 14 and 7 at hour 23, the hidden writer and Bob included.
std::vector<uint64_t> WebBoardHours() {
  std::vector<uint64_t> hours(24, 0);
  int n = 0;
  for (const Writer& w : Writers()) {
    for (int i = 0; i < w.messages; ++i, ++n) ++hours[kHours[n % 3]];
  }
  return hours;
}

std::vector<uint64_t> WebBoardWeekdays() {
  std::vector<uint64_t> weekdays(7, 0);
  int n = 0;
  for (const Writer& w : Writers()) {
    for (int i = 0; i < w.messages; ++i, ++n) ++weekdays[n % 3];  // 3 June 2024 is a Monday
  }
  return weekdays;
}

}  // namespace vuno::e2e
