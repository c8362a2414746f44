// Every text vuno prints, logs, writes into its files or posts, in code page 437.
// A language is one Catalogue object (catalogue_en.cc, catalogue_de.cc); a program
// gets its language by linking one program_catalogue_*.cc. Texts are printf-style
// formats for vuno::Format.
#pragma once

#include <string_view>

namespace vuno::messages {

// The bulletin's MECCA lines, the same in both languages.
inline constexpr std::string_view kBulletinDate = "                           [white]on %s";
inline constexpr std::string_view kBulletinFirst =
    "\n                           [red blink]%04d[white] => [red blink]%s[steady]\n";
inline constexpr std::string_view kBulletinGreen = "                           [green]%04d[white] => [green]%s\n";
inline constexpr std::string_view kBulletinCyan = "                           [cyan]%04d[white] => [cyan]%s\n";
inline constexpr std::string_view kBulletinLightBlue =
    "                           [lightblue]%04d[white] => [lightblue]%s\n";
inline constexpr std::string_view kBulletinBlue = "                           [blue]%04d[white] => [blue]%s\n";
inline constexpr std::string_view kBulletinGrey = "                           [grey]%04d[white] => [grey]%s\n";

// The texts of the HTML page, in code page 437 like every other text; the page
// converts them to UTF-8.
struct WebTexts {
  std::string_view lang;  // the lang attribute of the page
  std::string_view title;  // "%s": the board
  std::string_view period;  // "%s" from, "%s" to
  std::string_view period_since_last_run;  // "%s" to: the last-run time names no calendar day
  std::string_view totals;
  std::string_view areas_seen;
  std::string_view messages_in_bases;
  std::string_view new_messages;
  std::string_view writers;
  std::string_view area_errors;
  std::string_view ranking;
  std::string_view rank;
  std::string_view name;
  std::string_view messages;
  std::string_view share;
  std::string_view decimal_point;  // of the shares
  std::string_view ranking_empty;  // no writer is shown
  std::string_view top_writers;
  std::string_view local;
  std::string_view yes;
  std::string_view no;
  std::string_view per_day;
  std::string_view date;
  std::string_view per_month;
  std::string_view month;
  std::string_view per_hour;
  std::string_view hour;
  std::string_view per_weekday;
  std::string_view weekday;
  std::string_view weekday_names;  // seven names, Monday first, separated by blanks
  std::string_view areas;
  std::string_view area;
  std::string_view format;
  std::string_view in_base;
  std::string_view newer;
  std::string_view status;
  std::string_view ok;
  std::string_view missing;
  std::string_view damaged;
  std::string_view receivers;
  std::string_view subjects;
  std::string_view subject;
  std::string_view bytes;
  std::string_view text_bytes;
  std::string_view change;  // the head of the column of how each place moved
  std::string_view new_entry;  // a place the previous ranking did not have
  std::string_view lines;
  std::string_view quoted;
  std::string_view quoters;
  std::string_view quoted_share;
  std::string_view programs;
  std::string_view program;
  std::string_view networks;
  std::string_view network;
  std::string_view zones;
  std::string_view zone;
  std::string_view area_writers;
  std::string_view numbers;  // the summary line of a chart's table
  std::string_view none;  // a list or chart without entries
  std::string_view made_by;  // "%s" program, "%s" version
};

struct Catalogue {
  // Start-up, configuration, log and summary.
  std::string_view MsgBannerOs2;   // threaded build, first write of the banner
  std::string_view MsgTrademark;   // threaded build, second write of the banner
  std::string_view MsgBannerDos;   // single-tasking build: "%s" version, "%s" date
  std::string_view MsgNoMemory;    // single-tasking build
  std::string_view MsgOpenFailed;
  std::string_view MsgTryConfig;
  std::string_view MsgTryAreaList;
  std::string_view MsgNoAreaList;
  std::string_view MsgNoConfig;
  std::string_view MsgWithoutConfig;
  std::string_view MsgNotice1;
  std::string_view MsgNotice2;
  std::string_view MsgNotice3;
  std::string_view MsgNotice4;
  std::string_view MsgNoticeEnd;
  std::string_view MsgNoLog;
  std::string_view MsgLogStart;
  std::string_view MsgNoMsgList;
  std::string_view MsgNoUserList;
  std::string_view MsgWritingUsers;
  std::string_view MsgTotal;
  std::string_view MsgBeep;
  std::string_view MsgWritingMsgs;
  std::string_view MsgEndTime;
  std::string_view MsgEndScan;
  std::string_view MsgEndSeconds;
  std::string_view MsgEndRate;
  std::string_view MsgErrorsConsole;
  std::string_view MsgErrorsLog;
  std::string_view MsgLastDay;
  std::string_view MsgLastMon;
  std::string_view MsgLastYea;
  std::string_view MsgLastHou;
  std::string_view MsgLastMin;
  std::string_view MsgLastSec;

  // Area scan and reports.
  std::string_view MsgProcessing;
  std::string_view MsgProcessingLog;
  std::string_view MsgAreaCount;
  std::string_view MsgAreaCountLog;
  std::string_view MsgAreaFailedLog;
  std::string_view MsgStopLog;
  std::string_view MsgDamagedChainLog;
  std::string_view MsgDamagedChain;
  std::string_view MsgNoName;
  std::string_view MsgReadingRoster;
  std::string_view MsgRosterFailedLog;
  std::string_view MsgNoRoster;
  std::string_view MsgSorting;
  std::string_view MsgRankLine;
  std::string_view MsgNoBulletin;
  std::string_view MsgBulletinDate = kBulletinDate;
  std::string_view MsgBulletinFirst = kBulletinFirst;
  std::string_view MsgBulletinGreen = kBulletinGreen;
  std::string_view MsgBulletinCyan = kBulletinCyan;
  std::string_view MsgBulletinLightBlue = kBulletinLightBlue;
  std::string_view MsgBulletinBlue = kBulletinBlue;
  std::string_view MsgBulletinGrey = kBulletinGrey;
  std::string_view MsgDayLine;
  std::string_view MsgMonthTotal;
  std::string_view MsgYearTotal;
  std::string_view MsgGrandTotal;

  // Message posting (threaded build only).
  std::string_view MsgAreaOpenFailed;
  std::string_view MsgOutOfMemory;
  std::string_view MsgNoRanking;
  std::string_view MsgCreateFailed;
  std::string_view MsgGreeting;
  std::string_view MsgClosing;
  std::string_view MsgMissingRanking;
  std::string_view MsgFromName;   // "%s" is kPostingVersion
  std::string_view MsgToName;
  std::string_view MsgSubject;
  std::string_view MsgPid;
  std::string_view MsgChrs;
  std::string_view MsgRealName;

  // Writes that fail, and the command line's own texts.
  std::string_view MsgWriteFailed;     // "%s": the file's name as the run names it
  std::string_view MsgWriteFailedLog;  // time, then "%s"
  std::string_view MsgNothingPosted;     // with SetAuto: the time of the run was not stored
  std::string_view MsgNothingPostedLog;  // time
  std::string_view MsgAnotherRun;        // the board's lock was held for the whole wait
  std::string_view MsgUsageLine;       // "%s": the program's name
  std::string_view MsgUsage;           // "%s" twice: the program's name in the examples
  std::string_view MsgUsagePosting;    // the threaded programs' line about posting
  std::string_view MsgUsageEnd;

  // A switch of the command line that cannot stand; the first "%s" is the program's
  // name, the second the switch, a third its value.
  std::string_view MsgSwitchTwice;
  std::string_view MsgSwitchNoValue;
  std::string_view MsgSwitchBadTime;
  std::string_view MsgSwitchBadDays;
  std::string_view MsgSwitchSinceAndDays;   // "%s": the program's name
  std::string_view MsgSwitchUntilNotLater;  // "%s": the program's name

  // The HTML page and the JSON document.
  std::string_view MsgNoWebReport;     // "%s": the file's name
  std::string_view MsgNoWebReportLog;  // "%s": the file's name
  WebTexts web;
};

// Texts shared by both languages and both builds.
inline constexpr std::string_view kAuthorName = "the vuno project";
inline constexpr std::string_view kAuthorAddress = "2:9999/9999";
inline constexpr std::string_view kPostingVersion = "0.13B";
inline constexpr std::string_view kSequentialVersion = "0.12\xE1";
inline constexpr std::string_view kSequentialDate = "22.Feb.1995";

extern const Catalogue kCatalogueEn;
extern const Catalogue kCatalogueDe;

// The catalogue of the program's language: defined by the linked program_catalogue_*.cc.
const Catalogue& ProgramCatalogue();

}  // namespace vuno::messages
