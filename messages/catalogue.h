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
  std::string_view MsgUsage;           // "%s": the program's name
  std::string_view MsgUsagePosting;    // the threaded programs' line about posting
  std::string_view MsgUsageEnd;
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
