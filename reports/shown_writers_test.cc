#include "reports/shown_writers.h"

#include <gtest/gtest.h>

namespace vuno::reports {
namespace {

LocalRoster Roster(std::initializer_list<const char*> names) {
  LocalRoster roster;
  for (const char* name : names) roster.Add(name);
  return roster;
}

// With a name case, the roster's prefix rule and the hidden names compare keys: no
// letter case, no blanks at either end; without one, bytes as read.
TEST(ShownWriters, ComparedWithoutCaseWhenAsked) {
  const LocalRoster roster = Roster({"John Doe", "\x88\xA2\xA0\xAD \x8F\xA5\xE2\xE0\xAE\xA2", "Sysop"});
  const std::vector<std::string> hidden = {"SYSOP", "Bot"};
  const NameCase cp866(Charset::kCp866);
  const ShownWriters by_case(roster, hidden, &cp866);
  const ShownWriters by_bytes(roster, hidden);
  const struct {
    const char* name;
    bool local_by_case;
    bool hidden_by_case;
    bool local_by_bytes;
    bool hidden_by_bytes;
  } cases[] = {
      {"John Doe", true, false, true, false},
      {"JOHN DOE", true, false, false, false},
      {"john", true, false, false, false},           // a prefix of a roster name
      {"  John Doe ", true, false, false, false},    // blanks at either end
      {"John  Doe", false, false, false, false},     // blanks inside count
      {"Johnny", false, false, false, false},
      {"\x88\x82\x80\x8D \x8F\x85\x92\x90\x8E\x82", true, false, false, false},  // Cyrillic capitals
      {"\x88\xA2\xA0\xAD", true, false, true, false},
      {"sysop", true, true, false, false},
      {"Sysop", true, true, true, false},
      {"bot", false, true, false, false},
      {"B", false, true, false, true},              // a prefix of a hidden name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(by_case.IsLocal(c.name), c.local_by_case);
    EXPECT_EQ(by_case.IsHidden(c.name), c.hidden_by_case);
    EXPECT_EQ(by_bytes.IsLocal(c.name), c.local_by_bytes);
    EXPECT_EQ(by_bytes.IsHidden(c.name), c.hidden_by_bytes);
  }
  // An empty roster makes everyone local, by keys too.
  const LocalRoster none;
  EXPECT_TRUE(ShownWriters(none, hidden, &cp866).IsShown("Anyone"));
  EXPECT_FALSE(ShownWriters(none, hidden, &cp866).IsShown("sysop"));
}

}  // namespace
}  // namespace vuno::reports
