// The page is built for people first: a summary, the ranking, then charts that each
// carry their numbers in a table beneath, folded into a <details> so long tables do
// not bury the page. Colours come from CSS variables, so the light and the dark
// scheme share every rule.
#include "reports/html_frame.h"

#include <algorithm>

#include "common/format.h"
#include "reports/html_report.h"

namespace vuno::reports::html {

namespace {

// Page::Raw writes this text unescaped into the style element, so it must not contain a closing
// style tag, and the tests also forbid url( and @import anywhere in the page. Captions are clipped
// to one pixel instead of being hidden with display:none, which would take them from screen
// readers as well; section is position:relative so that they are placed within their own section.
// A bar is at least 2px wide, so a tiny share still shows. Below 480px the meters disappear, which
// loses nothing because the number stands in the same cell.
constexpr std::string_view kStyle = R"css(
:root{color-scheme:light dark;--bg:#f4f6f9;--fg:#18202a;--muted:#5a6572;--card:#fff;--line:#dfe3e8;
--accent:#2b67d6;--accent-soft:#dbe6fb;--warn:#b3261e;--up:#1b7a3a}
@media (prefers-color-scheme:dark){:root{--bg:#0f141a;--fg:#e5e9ef;--muted:#9aa5b3;--card:#171d25;
--line:#2a323d;--accent:#6d9eff;--accent-soft:#22324d;--warn:#ff8a80;--up:#6fd38f}}
*{box-sizing:border-box}
html{-webkit-text-size-adjust:100%}
body{margin:0;background:var(--bg);color:var(--fg);font:16px/1.5 system-ui,-apple-system,"Segoe UI",Roboto,"Noto Sans",sans-serif}
header,main,footer{max-width:1120px;margin:0 auto;padding:0 16px}
header{padding-top:28px;padding-bottom:4px}
h1{font-size:1.75rem;line-height:1.2;margin:0 0 6px;overflow-wrap:anywhere}
h2{font-size:1.15rem;margin:0 0 12px}
p.period{margin:0;color:var(--muted)}
section{position:relative;background:var(--card);border:1px solid var(--line);border-radius:12px;padding:16px 18px;
margin:16px 0;min-width:0}
.pair{display:grid;grid-template-columns:repeat(auto-fit,minmax(min(100%,460px),1fr));gap:0 16px}
.pair>section{margin:16px 0}
.totals{display:grid;grid-template-columns:repeat(auto-fit,minmax(150px,1fr));gap:12px;margin:0;padding:0}
.totals div{border:1px solid var(--line);border-radius:10px;padding:10px 12px}
.totals dt{color:var(--muted);font-size:.85rem}
.totals dd{margin:0;font-size:1.6rem;font-weight:650;font-variant-numeric:tabular-nums}
.totals .bad dd{color:var(--warn)}
.scroll{overflow-x:auto}
table{border-collapse:collapse;width:100%;font-variant-numeric:tabular-nums}
caption{position:absolute;width:1px;height:1px;overflow:hidden;clip-path:inset(50%);white-space:nowrap}
th,td{padding:5px 8px;border-bottom:1px solid var(--line);text-align:left;vertical-align:top}
thead th{font-size:.8rem;color:var(--muted);font-weight:600;text-transform:uppercase;letter-spacing:.03em}
tbody th{font-weight:500}
.n{text-align:right;white-space:nowrap}
.t{overflow-wrap:break-word;word-break:normal}
td.share{min-width:7.5em;white-space:nowrap}
.bar{display:block;height:.6em;min-width:2px;border-radius:3px;background:var(--accent)}
.meter{display:inline-block;width:5em;background:var(--accent-soft);border-radius:3px;vertical-align:middle}
.n .meter{margin-left:.5em}
.status-missing,.status-damaged{color:var(--warn);font-weight:600}
.move{white-space:nowrap;font-weight:600}.move.up{color:var(--up)}.move.down{color:var(--warn)}.move.new{color:var(--accent)}
.move.up::before{content:"\25B2\A0"}.move.down::before{content:"\25BC\A0"}
figure{margin:0}
.chart{display:block;width:100%;height:auto}
.chart .grid{stroke:var(--line);stroke-width:1}
.chart .col{fill:var(--accent)}
.chart text{fill:var(--muted);font-size:13px;font-family:inherit}
details{margin-top:10px}
summary{cursor:pointer;color:var(--accent)}
p.none{color:var(--muted);margin:0}
footer{color:var(--muted);font-size:.85rem;padding-bottom:28px}
@media (max-width:480px){body{font-size:15px}header,main,footer{padding:0 10px}header{padding-top:18px}
section{padding:12px;border-radius:10px}th,td{padding:4px 5px}.totals dd{font-size:1.3rem}
.meter{display:none}td.share{min-width:0}.totals{grid-template-columns:repeat(2,1fr)}
thead th{letter-spacing:0;font-size:.68rem}.t{overflow-wrap:anywhere}}
)css";

// Only the visible text goes through here: "1995-03-01T00:00:00" is shown as "1995-03-01
// 00:00:00", while the datetime attribute keeps the form with the T.
std::string Shown(std::string_view stamp) {
  std::string text(stamp);
  std::replace(text.begin(), text.end(), 'T', ' ');
  return text;
}

}  // namespace

// Leaves the body and main elements open, so the sections must follow it and PageFoot must come
// last to close them.
void PageHead(Page& page, Texts& t, const WebReportData& d) {
  // Catalogue formats are code page 437 and their "%s" survives the conversion, so the
  // UTF-8 texts are put in after it.
  const std::string board_title = Format(t(&WebTexts::title), {d.board});
  page.Raw("<!DOCTYPE html>\n<html lang=\"");
  // The language code is a catalogue text like the others, so the lang attribute follows the
  // language of the words on the page.
  page.Text(t(&WebTexts::lang));
  page.Raw("\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<meta name=\"color-scheme\" content=\"light dark\">\n<meta name=\"generator\" content=\"");
  // This lands inside a quoted attribute; Text also escapes quotes, so a quote in the name cannot
  // end the attribute early.
  page.Text(d.program + " " + d.version);
  page.Raw("\">\n<title>");
  page.Text(board_title);
  page.Raw("</title>\n<style>");
  page.Raw(kStyle);
  page.Raw("</style>\n</head>\n<body>\n<header>\n<h1>");
  // The board's name was filled in unescaped, so each use of the title goes through Text, here as
  // in the title element. Escaping it beforehand as well would show the reader "&amp;amp;" for a
  // plain ampersand.
  page.Text(board_title);
  page.Raw("</h1>\n<p class=\"period\">");
  // This is finished markup, not text: it has to reach the page through Raw, as Text would show
  // the tags to the reader.
  const std::string to = "<time id=\"period-to\" datetime=\"" + d.period_to + "\">" + Shown(d.period_to) + "</time>";
  // Without a start the sentence has one gap instead of two, so each case needs its own catalogue
  // text with the matching number of arguments.
  if (d.period_from) {
    // The order matters: the sentence is escaped first and the time elements are put in
    // afterwards. Escaping the finished sentence would turn their tags into visible text. The "%s"
    // holds none of the escaped characters and so is still there for Format.
    page.Raw(Format(EscapeHtml(t(&WebTexts::period)),
                    {"<time id=\"period-from\" datetime=\"" + *d.period_from + "\">" + Shown(*d.period_from) +
                         "</time>",
                     to}));
  } else {
    page.Raw(Format(EscapeHtml(t(&WebTexts::period_since_last_run)), {to}));
  }
  page.Raw("</p>\n</header>\n<main>\n");
}

// Returns a string instead of writing to the caller's page, because HtmlPage puts the foot after
// sections that are built separately from the head.
std::string PageFoot(const WebReportData& d, Texts& t) {
  Page foot;
  foot.Raw("</main>\n<footer><p>");
  foot.Text(Format(t(&WebTexts::made_by), {d.program, d.version}));
  foot.Raw("</p></footer>\n</body>\n</html>\n");
  // html() returns a reference, so without the move the return would copy the string; foot is not
  // used again.
  return std::move(foot.html());
}

}  // namespace vuno::reports::html
