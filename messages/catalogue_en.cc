// The English texts.
#include "messages/catalogue.h"

namespace vuno::messages {

// Supplies the English wording as static data, so its views stay valid for the whole run. The
// extern declaration in the included header gives this const object external linkage; without it
// the name would be local to this file and other files could not link to it. Console and log texts
// break lines with \n, the posting's body with \r. Version 0.13B is spelled out in MsgBannerOs2
// and MsgPid besides kPostingVersion, and headings such as "The 50 busiest writers" carry their
// numbers as plain text, so changing either means editing both languages. The weekday names stay
// seven, Monday first, parted by single blanks.
const Catalogue kCatalogueEn = {
    .MsgBannerOs2 = "\nScribeTally OS2-Version 0.13B from 26.II.95 by the vuno project",
    .MsgTrademark = "\nSquish and MsgAPI are trademarks of their respective holder.\n",
    .MsgBannerDos = "\nScribeTally DOS-Version %s from %s\n",
    .MsgNoMemory = "\a\nInsufficient memory available",
    .MsgOpenFailed = "\nR-ERROR! Couldn't open %s",
    .MsgTryConfig = "\nTrying to load VUNO.CFG",
    .MsgTryAreaList = "\nTrying to load LISTE.LST",
    .MsgNoAreaList = "\nR-ERROR! Couldn't open LISTE.LST",
    .MsgNoConfig = "\nR-ERROR! Couldn't open VUNO.CFG",
    .MsgWithoutConfig = "\nProcessing without configuration file...",
    .MsgNotice1 = "\n If you want, i add you to my CC-List, and so",
    .MsgNotice2 = "\n you will be informed, as soon as a new",
    .MsgNotice3 = "\n version or a bug fix of VUNO is released,",
    .MsgNotice4 = "\n For this purpose send a netmail to 2:9999/9999.",
    .MsgNoticeEnd = "\n",
    .MsgNoLog = "\nA-ERROR! Couldn't open %s",
    .MsgLogStart = " Starting log activities on %s",
    .MsgNoMsgList = "\nW-ERROR! Couldn't open MSG.LST",
    .MsgNoUserList = "\nW-ERROR! Couldn't open USER.LST",
    .MsgWritingUsers = " %02d:%02d:%02d Writting UserFile ...\n",
    .MsgTotal = "\n\n Total => %d MSGs processed",
    .MsgBeep = "%c",
    .MsgWritingMsgs = " %02d:%02d:%02d Writting MsgFile ...\n",
    .MsgEndTime = " %02d:%02d:%02d",
    .MsgEndScan = " End. Scanned %d Areas = %d MSGs",
    .MsgEndSeconds = " in %d sec.",
    .MsgEndRate = " => %d MSG/sec\n\n",
    .MsgErrorsConsole = "\n\a\n !!! Errors found !!!\a\n",
    .MsgErrorsLog = " !!! Errors found !!!   !!! Errors found !!!   !!! Errors found !!!\n\n",
    .MsgLastDay = "LastDay %02d",
    .MsgLastMon = "\nLastMon %02d",
    .MsgLastYea = "\nLastYea %02d",
    .MsgLastHou = "\nLastHou %02d",
    .MsgLastMin = "\nLastMin %02d",
    .MsgLastSec = "\nLastSec %02d",

    .MsgProcessing = "\n Processing %s   ...",
    .MsgProcessingLog = " %02d:%02d:%02d Processing %s   ...",
    .MsgAreaCount = "   %ld",
    .MsgAreaCountLog = "   %ld\n",
    .MsgAreaFailedLog = "R-ERROR! Couldn't open %s\n",
    .MsgStopLog = "\n",
    .MsgDamagedChainLog = "R-ERROR! Damaged message chain in %s\n",
    .MsgDamagedChain = "\nR-ERROR! Damaged message chain in %s",
    .MsgNoName = "This user has NoName",
    .MsgReadingRoster = "\n %02d:%02d:%02d Reading USER.BBS ...\n",
    .MsgRosterFailedLog = "\n %02d:%02d:%02d R-ERROR! Couldn't open %s",
    .MsgNoRoster = "\nProceeding without USER.BBS",
    .MsgSorting = " %02d:%02d:%02d Sorting data ...\n",
    .MsgRankLine = "  %04d => %s\n",
    .MsgNoBulletin = "\nW-ERROR! Couldn't open %s",
    .MsgDayLine = "\n %02d/%02d -> %5d MSGs ",
    .MsgMonthTotal = "\n  Total on month %02d => %5d\n",
    .MsgYearTotal = "\n   Total for the year %02d => %5d\n\n",
    .MsgGrandTotal = "\n Total until now => %5d\n",

    .MsgAreaOpenFailed = "Error opening area `%s\xEF for read!\n",
    .MsgOutOfMemory = "Error!  Ran out of memory...\n",
    .MsgNoRanking = "\nR-ERROR! Couldn't open USER.LST",
    .MsgCreateFailed = "\n ERROR ",
    .MsgGreeting = "Hello,\r\r",
    .MsgClosing =
        "\r\r\r--- VUNO Statistics\r * Origin: 99.9% of the statistics are not true :-)\r",
    .MsgMissingRanking = "\rHello,\rUSER.LST not found  :-((\r\r\r--- VUNO Statistics\r"
                         " * Origin: 99.9% of the statistics are not true :-)\r",
    .MsgFromName = "VUNO Version %s",
    .MsgToName = "All",
    .MsgSubject = "The Best Of...",
    .MsgPid = "\x01PID: VUNO Ver 0.13B",
    .MsgChrs = "\x01" "CHRS: IBMPC 2",
    .MsgRealName = "\x01REALNAME: vuno project at 2:9999/9999 ",
    .MsgWriteFailed = "\nW-ERROR! Couldn't write %s",
    .MsgWriteFailedLog = " %02d:%02d:%02d W-ERROR! Couldn't write %s\n",
    .MsgNothingPosted = "\nNothing posted: the time of this run could not be stored",
    .MsgNothingPostedLog = " %02d:%02d:%02d Nothing posted: the time of this run could not be stored\n",
    .MsgAnotherRun = "\nR-ERROR! Another vuno run is working in this directory",
    .MsgUsageLine =
        "Usage: %s [-c FILE] [-l FILE] [--since WHEN | --days N] [--until WHEN] [--html FILE]"
        " [--json FILE]\n",
    .MsgUsage =
        "Counts the messages that arrived since the last run in every area of the area\n"
        "list, ranks the board's writers and writes the reports.\n"
        "\n"
        "  -c FILE        read the configuration from FILE instead of vuno.cfg\n"
        "                 (a file named so is never written)\n"
        "  -l FILE        read the area list from FILE instead of liste.lst\n"
        "  --since WHEN   count the messages that arrived after WHEN instead of after\n"
        "                 the last run; WHEN is a local time YYYY-MM-DD,\n"
        "                 YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS\n"
        "  --days N       count the messages of the last N x 24 hours (N 1 to 36500)\n"
        "  --until WHEN   count only the messages that arrived up to WHEN (a date\n"
        "                 alone: up to its end)\n"
        "  --html FILE    write the web page into FILE, as HtmlFile does\n"
        "  --json FILE    write the JSON document into FILE, as JsonFile does\n"
        "  -h, --help     show this text and exit\n"
        "      --version  show the program's version and exit\n"
        "\n"
        "With --since, --days or --until the time of this run is not stored in\n"
        "vuno.cfg. A page of November, and one of the last seven days:\n"
        "  %s --since 2026-11-01 --until 2026-11-30 --html nov.html\n"
        "  %s --days 7 --html week.html\n"
        "\n"
        "Reads vuno.cfg, liste.lst, the message bases it lists, user.bbs, top.mec and\n"
        "bottom.mec. Writes user.lst, msg.lst, the bulletin VUNO.MEC, the log VUNO.LOG\n"
        "and, with SetAuto, the time of this run into vuno.cfg.\n",
    .MsgUsagePosting = "Posts the ranking into the EchoArea when one is configured, except in a run\n"
                       "with --since, --days or --until.\n",
    .MsgUsageEnd = "See vuno(1) and vuno.cfg(5).\n",
    .MsgSwitchTwice = "%s: %s may stand only once\n",
    .MsgSwitchNoValue = "%s: %s needs a value\n",
    .MsgSwitchBadTime = "%s: %s %s: give a local time YYYY-MM-DD, YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS"
                        " from 1980-01-01 to 2107-12-31\n",
    .MsgSwitchBadDays = "%s: %s %s: give a number of days from 1 to 36500\n",
    .MsgSwitchSinceAndDays = "%s: --since and --days cannot stand together\n",
    .MsgSwitchUntilNotLater = "%s: --until must be later than the start of the period\n",

    .MsgNoWebReport = "\nW-ERROR! Couldn't open %s",
    .MsgNoWebReportLog = "W-ERROR! Couldn't open %s\n",
    .web =
        {
            .lang = "en",
            .title = "Message statistics of %s",
            .period = "New messages from %s to %s",
            .period_since_last_run = "New messages since the last run to %s",
            .totals = "Totals",
            .areas_seen = "Areas",
            .messages_in_bases = "Messages in the bases",
            .new_messages = "New messages",
            .writers = "Writers",
            .area_errors = "Area errors",
            .ranking = "Ranking of the local writers",
            .rank = "Rank",
            .name = "Name",
            .messages = "Messages",
            .share = "Share",
            .decimal_point = ".",
            .ranking_empty = "No local writer in this period.",
            .top_writers = "The 50 busiest writers of all systems",
            .local = "Local user",
            .yes = "yes",
            .no = "no",
            .per_day = "New messages per day",
            .date = "Date",
            .per_month = "New messages per month",
            .month = "Month",
            .per_hour = "New messages by hour of arrival",
            .hour = "Hour",
            .per_weekday = "New messages by weekday of arrival",
            .weekday = "Weekday",
            .weekday_names = "Mon Tue Wed Thu Fri Sat Sun",
            .areas = "Areas",
            .area = "Area",
            .format = "Format",
            .in_base = "In the base",
            .newer = "New",
            .status = "Status",
            .ok = "ok",
            .missing = "missing",
            .damaged = "damaged",
            .receivers = "The 20 most frequent receivers",
            .subjects = "The 20 most frequent subjects",
            .subject = "Subject",
            .bytes = "The 20 writers with the most text",
            .text_bytes = "Text bytes",
            .change = "Change",
            .new_entry = "new",
            .lines = "Lines",
            .quoted = "Quoted",
            .quoters = "The 20 writers who quote most (5 new messages or more)",
            .quoted_share = "Share",
            .programs = "The 20 programs most messages were written with",
            .program = "Program",
            .networks = "The 20 busiest nets",
            .network = "Net",
            .zones = "Messages per zone",
            .zone = "Zone",
            .area_writers = "Busiest writers",
            .numbers = "The numbers",
            .none = "None in this period.",
            .made_by = "Made by %s %s",
        },
};

}  // namespace vuno::messages
