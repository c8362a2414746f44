// Checks that a board of another format gave what a Squish board of the same
// messages gave, so each format's end-to-end tests hold it to the Squish board's
// outputs byte for byte, but for the names of the files read.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/e2e_board.h"

namespace vuno::e2e {

// The board the format tests keep in Squish and in their own format: an area of
// netmail, an echo area in a folder with a lower-case name, a missing area and a local
// area; the user file, the bulletin's frame and the configuration beside them.
extern const char* const kFormatBoardConfig;
std::vector<testing::SquishMessage> NetMessages();
std::vector<testing::SquishMessage> EchoMessages();
std::vector<testing::SquishMessage> LocalMessages();
// The files beside the areas, and the folders of the areas.
void CommonFiles(Board& board);
// The board with every area in Squish.
void SquishBoard(Board& board);

// A text of the other board with the Squish board's names put in place of its own.
using NameMapping = std::function<std::string(std::string)>;

// The console, the log (the roster reader's line, which may stand anywhere in the
// threaded programs' logs, left out), user.lst, msg.lst, the bulletin and vuno.cfg (its
// last-run values aside) of the two runs.
void ExpectTheSquishBoardsOutputs(const Program& p, const Board& squish, const testing::RunResult& expected,
                                  const Board& board, const testing::RunResult& run, const NameMapping& as_squish);

// The JSON document and the page of the two boards, run with the web-report keys:
// `format` is the other format's name in the document ("jam"), `page_format` on the page ("JAM").
void ExpectTheSquishBoardsWebReports(const Board& squish, const Board& board, const std::string& format,
                                     const std::string& page_format, const NameMapping& as_squish);

}  // namespace vuno::e2e
