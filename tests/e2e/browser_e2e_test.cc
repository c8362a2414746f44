// The HTML page in a real browser: Chromium, headless, loads the page of a generated
// board, hands back its DOM and takes screenshots at a phone's and a desktop's width.
// The DOM must show exactly the run's figures (the ranking line for line as USER.LST),
// the charts with their labels, hostile names as text, and the page must fetch nothing.
// Skipped where no chromium is installed; CI installs it.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "testing/html_dom.h"
#include "testing/python_json.h"
#include "tests/e2e/web_board.h"

namespace vuno::e2e {
namespace {

using testing::HtmlNode;
using Rows = std::vector<std::vector<std::string>>;

std::string FindChromium() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path == nullptr ? "/usr/bin" : path);
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = (dir.empty() ? "." : dir) + "/chromium";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Browser {
 public:
  Browser(std::string program, std::string work_dir) : program_(std::move(program)), dir_(std::move(work_dir)) {}

  // Runs one headless browser on `page` with `task` flags, in a fresh profile.
  testing::RunResult Run(const std::string& page, std::vector<std::string> task) {
    std::vector<std::string> args = {"--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                                     "--disable-background-networking", "--disable-component-update",
                                     "--disable-sync", "--user-data-dir=" + dir_ + "/profile-" + std::to_string(runs_++)};
    if (::geteuid() == 0) args.push_back("--no-sandbox");  // the sandbox refuses to run as root
    args.insert(args.end(), task.begin(), task.end());
    args.push_back("file://" + page);
    testing::RunRequest request;
    request.program = program_;
    request.args = std::move(args);
    request.working_dir = dir_;
    request.env = {{"TZ", "UTC"}, {"HOME", dir_}};
    request.timeout = std::chrono::milliseconds(120000);
    return testing::RunProgram(request);
  }

  // The page's DOM, and the addresses the page asked the network for: every request
  // of the net log with a page as its initiator (the browser's own requests for
  // updates and the like have "not an origin").
  std::string DumpDom(const std::string& page, std::vector<std::string>& page_requests) {
    const std::string net_log = dir_ + "/net-" + std::to_string(runs_) + ".json";
    const testing::RunResult run = Run(page, {"--log-net-log=" + net_log, "--dump-dom"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    page_requests.clear();
    // One address a line: the log's own text has no line feed in an address.
    const std::optional<std::string> urls = testing::JsonScript(ReadAll(net_log), R"(
start = doc["constants"]["logEventTypes"].get("URL_REQUEST_START_JOB", -1)
assert start >= 0
for event in doc["events"]:
    params = event.get("params", {})
    if event.get("type") == start and "url" in params and params.get("initiator", "") != "not an origin":
        out(params["url"] + "\n")
)");
    EXPECT_TRUE(urls.has_value()) << "the net log does not parse";
    if (!urls) return run.out;
    for (size_t from = 0, end; (end = urls->find('\n', from)) != std::string::npos; from = end + 1) {
      page_requests.push_back(urls->substr(from, end - from));
    }
    return run.out;
  }

  bool Screenshot(const std::string& page, const std::string& png, int width, int height) {
    const testing::RunResult run =
        Run(page, {"--hide-scrollbars", "--window-size=" + std::to_string(width) + "," + std::to_string(height),
                   "--screenshot=" + png});
    return run.exit_code == 0 && ReadAll(png).rfind("\x89PNG", 0) == 0;
  }

 private:
  std::string program_;
  std::string dir_;
  int runs_ = 0;
};

Rows Body(const HtmlNode* table) {
  EXPECT_NE(table, nullptr);
  if (table == nullptr) return {};
  Rows rows = testing::TableRows(*table);
  if (!rows.empty()) rows.erase(rows.begin());  // the header row
  return rows;
}

std::vector<std::string> Column(const Rows& rows, size_t column) {
  std::vector<std::string> cells;
  for (const auto& row : rows) cells.push_back(column < row.size() ? row[column] : "<missing>");
  return cells;
}

// Every element that makes a browser fetch something names it in one of these.
void ExpectNothingToFetch(const HtmlNode& node) {
  for (const char* attribute : {"src", "href", "srcset", "poster", "data", "action", "formaction", "background"}) {
    EXPECT_EQ(node.attributes.count(attribute), 0u) << "<" << node.tag << " " << attribute << ">";
  }
  for (const auto& child : node.children) ExpectNothingToFetch(*child);
}

class BrowserTest : public ::testing::TestWithParam<Program> {
 protected:
  void SetUp() override {
    chromium_ = FindChromium();
    if (chromium_.empty()) GTEST_SKIP() << "chromium is not installed (CI installs it): no browser test here";
    if (const auto missing = testing::PythonJsonMissing()) GTEST_SKIP() << *missing;
  }
  std::string chromium_;
};

TEST_P(BrowserTest, ThePageShowsTheRunsFiguresAndFetchesNothing) {
  const Program& p = GetParam();
  Board board;
  MakeWebBoard(board, "MecFile\r\nBoardName <Fido> & \"Friends\"\r\nHtmlFile stats.html\r\nJsonFile stats.json\r\n");
  ASSERT_EQ(board.Run(p).exit_code, 0);
  Browser browser(chromium_, board.dir.path());
  const std::string page = board.dir.Path("stats.html");

  // The check of the network sees a page that fetches.
  board.Write("fetches.html", "<!DOCTYPE html><img src=\"http://127.0.0.1:9/x.png\">");
  std::vector<std::string> requests;
  (void)browser.DumpDom(board.dir.Path("fetches.html"), requests);
  EXPECT_EQ(requests, std::vector<std::string>{"http://127.0.0.1:9/x.png"});

  const std::unique_ptr<HtmlNode> dom = testing::ParseHtml(browser.DumpDom(page, requests));
  EXPECT_EQ(requests, std::vector<std::string>{});
  ExpectNothingToFetch(*dom);
  EXPECT_TRUE(dom->FindAll("script").empty());
  EXPECT_TRUE(dom->FindAll("iframe").empty());
  ASSERT_EQ(dom->FindAll("html").size(), 1u);
  EXPECT_EQ(dom->FindAll("html")[0]->attributes.at("lang"), p.german ? "de" : "en");
  bool viewport = false;
  for (const HtmlNode* meta : dom->FindAll("meta")) {
    const auto name = meta->attributes.find("name");
    viewport = viewport || (name != meta->attributes.end() && name->second == "viewport");
  }
  EXPECT_TRUE(viewport);
  ASSERT_EQ(dom->FindAll("h1").size(), 1u);
  EXPECT_NE(dom->FindAll("h1")[0]->TextContent().find("<Fido> & \"Friends\""), std::string::npos);

  // The totals, the ranking line for line as USER.LST, the days as MSG.LST lists them.
  for (const auto& [id, value] : std::vector<std::pair<std::string, std::string>>{
           {"total-areas", "3"}, {"total-messages", "23"}, {"total-new", "23"}, {"total-writers", "7"},
           {"total-area-errors", "1"}}) {
    const HtmlNode* total = dom->FindId(id);
    ASSERT_NE(total, nullptr) << id;
    EXPECT_EQ(total->FindAll("dd")[0]->TextContent(), value) << id;
  }
  const Rows ranking = Body(dom->FindId("ranking-table"));
  const auto user_lst = RankingOf(board.Read("user.lst"));
  ASSERT_EQ(ranking.size(), user_lst.size());
  for (size_t i = 0; i < ranking.size(); ++i) {
    EXPECT_EQ(ranking[i][0], std::to_string(i + 1));
    EXPECT_EQ(ranking[i][1], user_lst[i].second);
    EXPECT_EQ(ranking[i][2], std::to_string(user_lst[i].first));
  }
  EXPECT_EQ(ranking[1][1], "<script>alert(1)</script>");
  EXPECT_EQ(ranking[2][1], "Quote\"Amp&Co");
  EXPECT_EQ(ranking[3][1], "Ctl?X");
  EXPECT_EQ(ranking[4][1], "M\xC3\xBCller");
  EXPECT_EQ(ranking[0][3], p.german ? "26,1%" : "26.1%");  // 6 of 23

  std::vector<std::vector<std::string>> days;
  for (const auto& [date, count] : DaysOf(board.Read("msg.lst"))) days.push_back({"2024-" + date, std::to_string(count)});
  EXPECT_EQ(Body(dom->FindId("days-table")), days);
  EXPECT_EQ(Body(dom->FindId("months-table")), (Rows{{"2024-06", "23"}}));
  const Rows hours = Body(dom->FindId("hours-table"));
  ASSERT_EQ(hours.size(), 24u);
  for (size_t h = 0; h < 24; ++h) {
    EXPECT_EQ(hours[h], (std::vector<std::string>{std::to_string(h), std::to_string(WebBoardHours()[h])}));
  }
  const std::vector<std::string> weekday_names =
      p.german ? std::vector<std::string>{"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"}
               : std::vector<std::string>{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  const Rows weekdays = Body(dom->FindId("weekdays-table"));
  EXPECT_EQ(Column(weekdays, 0), weekday_names);
  std::vector<std::string> weekday_counts;
  for (uint64_t n : WebBoardWeekdays()) weekday_counts.push_back(std::to_string(n));
  EXPECT_EQ(Column(weekdays, 1), weekday_counts);

  // Every name that is not the ranking's shows its control bytes as U+FFFD.
  const Rows writers = Body(dom->FindId("writers-table"));
  EXPECT_EQ(Column(writers, 1), (std::vector<std::string>{"Anna Smith", "<script>alert(1)</script>", "Quote\"Amp&Co",
                                                          "Ctl\xEF\xBF\xBDX", "M\xC3\xBCller", "Bob"}));
  EXPECT_EQ(Column(Body(dom->FindId("receivers-table")), 1),
            (std::vector<std::string>{"All", "<b>bold</b> & co", "Sysop"}));
  EXPECT_EQ(Column(Body(dom->FindId("subjects-table")), 2), (std::vector<std::string>{"23"}));
  const Rows areas = Body(dom->FindId("areas-table"));
  EXPECT_EQ(Column(areas, 0), (std::vector<std::string>{"net.SQD", "echo.SQD", "missing.SQD"}));
  EXPECT_EQ(Column(areas, 2), (std::vector<std::string>{"12", "11", "0"}));

  // Four charts, each named by its heading, with a column per entry and its labels.
  const std::vector<const HtmlNode*> charts = dom->FindAll("svg");
  ASSERT_EQ(charts.size(), 4u);
  const std::vector<size_t> columns = {days.size(), 1, 24, 7};
  for (size_t i = 0; i < charts.size(); ++i) {
    SCOPED_TRACE("chart " + std::to_string(i));
    EXPECT_EQ(charts[i]->attributes.at("role"), "img");
    const HtmlNode* heading = dom->FindId(charts[i]->attributes.at("aria-labelledby"));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->tag, "h2");
    EXPECT_EQ(charts[i]->FindAll("rect").size(), columns[i]);
    EXPECT_GE(charts[i]->FindAll("text").size(), 3u);  // the value axis at least
  }
  std::vector<std::string> hour_labels, weekday_labels;
  const auto label = [](const HtmlNode* text) { std::string s = text->TextContent(); return s.substr(0, s.find_last_not_of(" ") + 1); };
  for (const HtmlNode* text : charts[2]->FindAll("text")) hour_labels.push_back(label(text));
  for (const HtmlNode* text : charts[3]->FindAll("text")) weekday_labels.push_back(label(text));
  EXPECT_NE(std::find(hour_labels.begin(), hour_labels.end(), "0"), hour_labels.end());
  EXPECT_NE(std::find(hour_labels.begin(), hour_labels.end(), "22"), hour_labels.end());
  for (const std::string& name : weekday_names) {
    EXPECT_NE(std::find(weekday_labels.begin(), weekday_labels.end(), name), weekday_labels.end()) << name;
  }

  // The JSON document holds the same figures.
  std::vector<testing::JsonExpectation> expect = {{"ranking/#", std::to_string(ranking.size())},
                                                  {"board", R"("<Fido> & \"Friends\"")"},
                                                  {"totals/new", "23"}};
  for (size_t i = 0; i < ranking.size(); ++i) {
    expect.push_back({"ranking/" + std::to_string(i) + "/name", testing::JsonQuoted(ranking[i][1])});
  }
  EXPECT_EQ(testing::JsonMismatches(board.Read("stats.json"), expect), "");

  // What the texts tell: every writer's lines (each text here is one line without a
  // CR), the writers with 5 messages or more as quoters, no programs or nets.
  EXPECT_EQ(Column(writers, 4), (std::vector<std::string>{"6", "5", "4", "3", "2", "1"}));
  EXPECT_EQ(Column(writers, 5), (std::vector<std::string>(6, "0")));
  const Rows quoters = Body(dom->FindId("quoters-table"));
  EXPECT_EQ(Column(quoters, 1), (std::vector<std::string>{"Anna Smith", "<script>alert(1)</script>"}));
  EXPECT_EQ(Column(quoters, 5), (std::vector<std::string>(2, p.german ? "0,0%" : "0.0%")));
  for (const char* empty : {"programs", "networks", "zones"}) {
    const HtmlNode* section = dom->FindId(empty);
    ASSERT_NE(section, nullptr) << empty;
    EXPECT_TRUE(section->FindAll("table").empty()) << empty;
    EXPECT_EQ(section->FindAll("p").size(), 1u) << empty;
  }
  EXPECT_EQ(Column(areas, 5)[0],
            "<script>alert(1)</script> (3), Anna Smith (3), Quote\"Amp&Co (2), Bob (1), Ctl\xEF\xBF\xBDX (1)");

  // A first run had no USER.LST before it: no column of changes. The next run finds
  // the first run's, and every place stayed.
  EXPECT_EQ(testing::TableRows(*dom->FindId("ranking-table"))[0].size(), 4u);
  ASSERT_EQ(board.Run(p).exit_code, 0);
  const std::unique_ptr<HtmlNode> again = testing::ParseHtml(browser.DumpDom(page, requests));
  const Rows moved = testing::TableRows(*again->FindId("ranking-table"));
  ASSERT_EQ(moved.size(), ranking.size() + 1);
  EXPECT_EQ(moved[0][1], p.german ? "Ver\xC3\xA4nderung" : "Change");
  for (size_t i = 1; i < moved.size(); ++i) {
    EXPECT_EQ(moved[i][0], std::to_string(i));
    EXPECT_EQ(moved[i][1], "");
    EXPECT_EQ(moved[i][2], ranking[i - 1][1]);
  }

  // A phone's width and a desktop's; kept in the build folder to be looked at.
  ::mkdir(VUNO_BROWSER_SHOTS, 0755);
  for (const int width : {360, 1280}) {
    const std::string png = std::string(VUNO_BROWSER_SHOTS) + "/" + p.name + "-" + std::to_string(width) + ".png";
    EXPECT_TRUE(browser.Screenshot(page, png, width, 2400)) << png;
  }
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, BrowserTest, ::testing::ValuesIn(AllPrograms()), ProgramTestName());

}  // namespace
}  // namespace vuno::e2e
