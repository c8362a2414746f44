// The board of the web-report tests: writers with names chosen to break markup and
// text (tags, quotes, ampersands, a control byte, a code page 437 letter), a hidden
// writer, a writer who is no user of the board, receivers and subjects, arrivals spread over days and hours; and readers of
// the figures the run's own lists hold, to check the web reports against them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/e2e_board.h"

namespace vuno::e2e {

// Fills `board` with two areas, one missing area in the list, and `config` (the
// web-report keys are added by the caller).
void MakeWebBoard(Board& board, const std::string& config);

// The lines of USER.LST as (messages, name), the name in UTF-8 as a page shows it.
std::vector<std::pair<uint64_t, std::string>> RankingOf(const std::string& user_lst);

// The day lines of MSG.LST as ("MM-DD", messages) and its grand total.
std::vector<std::pair<std::string, uint64_t>> DaysOf(const std::string& msg_lst);
uint64_t GrandTotalOf(const std::string& msg_lst);

// The board's messages per hour of arrival (24) and per weekday (7, Monday first).
std::vector<uint64_t> WebBoardHours();
std::vector<uint64_t> WebBoardWeekdays();

}  // namespace vuno::e2e
