// The German texts (code page 437: \x94 is o-umlaut, \x81 u-umlaut, \x84 a-umlaut).
#include "messages/catalogue.h"

namespace vuno::messages {

const Catalogue kCatalogueDe = {
    .MsgBannerOs2 = "\nScribeTally OS2-Version 0.13B from 26.II.95 by the vuno project",
    .MsgTrademark = "\nSquish and MsgAPI are trademarks of their respective holder.\n",
    .MsgBannerDos = "\nScribeTally DOS-Version %s from %s\n",
    .MsgNoMemory = "\a\nNicht gen\x81" "gend Speicherplatz vorhanden",
    .MsgOpenFailed = "\nR-FEHLER! K\x94" "nnte Datei nicht bearbeiten : %s",
    .MsgTryConfig = "\nVersuche zu laden: VUNO.CFG",
    .MsgTryAreaList = "\nVersuche zu laden: LISTE.LST",
    .MsgNoAreaList = "\nR-FEHLER! K\x94" "nnte Datei nicht bearbeiten : LISTE.LST",
    .MsgNoConfig = "\nR-FEHLER! K\x94" "nnte Datei nicht bearbeiten : VUNO.CFG",
    .MsgWithoutConfig = "\nSetze Bearbeitung fort, ohne KonfigurationsDatei...",
    .MsgNotice1 = "\n Wenn du m\x94" "chtest, kann ich dich in meine Info-Liste aufnehnem,",
    .MsgNotice2 = "\n und so wirst du automatisch von Bugfixes benachrichtet.",
    .MsgNotice3 = "\n Sende einfach eine NetMail an 2:9999/9999",
    .MsgNotice4 = "\n",
    .MsgNoticeEnd = "",
    .MsgNoLog = "\nA-FEHLER! K\x94" "nnte Datei nicht bearbeiten : %s",
    .MsgLogStart = " Beginn der Protokolierung am %s",
    .MsgNoMsgList = "\nW-FEHLER! K\x94" "nnte Datei nicht bearbeiten : MSG.LST",
    .MsgNoUserList = "\nW-FEHLER! K\x94" "nnte Datei nicht bearbeiten : USER.LST",
    .MsgWritingUsers = " %02d:%02d:%02d Schreibe UserFile ...\n",
    .MsgTotal = "\n\n Total => %d MSGs bearbeitet",
    .MsgBeep = "%c",
    .MsgWritingMsgs = " %02d:%02d:%02d Schreibe MsgFile ...\n",
    .MsgEndTime = " %02d:%02d:%02d",
    .MsgEndScan = " Ende. Durchgesucht %d Areas = %d MSGs",
    .MsgEndSeconds = " in %d sec.",
    .MsgEndRate = " => %d MSG/sec\n\n",
    .MsgErrorsConsole = "\n\a\n !!! Fehler gefunden !!!\a\n",
    .MsgErrorsLog = " !!! Fehler gefunden !!!   !!! Fehler gefunden !!!   !!! Fehler gefunden !!!\n\n",
    .MsgLastDay = "LastDay %02d",
    .MsgLastMon = "\nLastMon %02d",
    .MsgLastYea = "\nLastYea %02d",
    .MsgLastHou = "\nLastHou %02d",
    .MsgLastMin = "\nLastMin %02d",
    .MsgLastSec = "\nLastSec %02d",

    .MsgProcessing = "\n Bearbeite %s   ...",
    .MsgProcessingLog = " %02d:%02d:%02d Bearbeite %s   ...",
    .MsgAreaCount = "   %ld",
    .MsgAreaCountLog = "   %ld\n",
    .MsgAreaFailedLog = "R-FEHLER! K\x94" "nnte Datei nicht bearbeiten : %s\n",
    .MsgStopLog = "\n",
    .MsgDamagedChainLog = "R-FEHLER! Nachrichtenkette besch\x84" "digt in %s\n",
    .MsgDamagedChain = "\nR-FEHLER! Nachrichtenkette besch\x84" "digt in %s",
    .MsgNoName = "This user has NoName",
    .MsgReadingRoster = "\n %02d:%02d:%02d Lese USER.BBS ...\n",
    .MsgRosterFailedLog = "\n %02d:%02d:%02d R-FEHLER! K\x94" "nnte Datei nicht bearbeiten : %s",
    .MsgNoRoster = "\nMache weiter ohne USER.BBS",
    .MsgSorting = " %02d:%02d:%02d Sortiere Daten ...\n",
    .MsgRankLine = "  %04d => %s\n",
    .MsgNoBulletin = "\nW-FEHLER! K\x94" "nnte Datei nicht bearbeiten : %s",
    .MsgDayLine = "\n %02d/%02d -> %5d MSGs ",
    .MsgMonthTotal = "\n  Total im Monat %02d => %5d\n",
    .MsgYearTotal = "\n   Total im Jahr %02d => %5d\n\n",
    .MsgGrandTotal = "\n Insgesamt bis jetzt => %5d\n",

    .MsgAreaOpenFailed = "Error opening area `%s\xEF for read!\n",
    .MsgOutOfMemory = "Error!  Ran out of memory...\n",
    .MsgNoRanking = "\nR-FEHLER! K\x94" "nnte Datei nicht bearbeiten : USER.LST",
    .MsgCreateFailed = "\n ERROR ",
    .MsgGreeting = "Hello,\r\r",
    .MsgClosing =
        "\r\r\r--- VUNO Statistik\r * Origin: 99,9% aller Statistiken luegen :-)\r",
    .MsgMissingRanking = "\rHello,\rUSER.LST not found  :-((\r\r\r--- VUNO Statistik\r"
                         " * Origin: 99,9% aller Statistiken luegen :-)\r",
    .MsgFromName = "VUNO Version %s",
    .MsgToName = "All",
    .MsgSubject = "The Best Of...",
    .MsgPid = "\x01PID: VUNO Ver 0.13B",
    .MsgChrs = "\x01" "CHRS: IBMPC 2",
    .MsgRealName = "\x01REALNAME: vuno project at 2:9999/9999 ",
    .MsgWriteFailed = "\nW-FEHLER! K\x94" "nnte Datei nicht schreiben : %s",
    .MsgWriteFailedLog = " %02d:%02d:%02d W-FEHLER! K\x94" "nnte Datei nicht schreiben : %s\n",
    .MsgUsage =
        "Aufruf: %s [-c DATEI] [-l DATEI]\n"
        "Z\x84hlt die seit dem letzten Lauf eingetroffenen Nachrichten in jeder Area der\n"
        "Area-Liste, ordnet die Schreiber nach ihrer Zahl und schreibt die Berichte.\n"
        "\n"
        "  -c DATEI       liest die Konfiguration aus DATEI statt aus vuno.cfg\n"
        "                 (eine so genannte Datei wird nie geschrieben)\n"
        "  -l DATEI       liest die Area-Liste aus DATEI statt aus liste.lst\n"
        "  -h, --help     zeigt diesen Text und endet\n"
        "      --version  zeigt die Version des Programms und endet\n"
        "\n"
        "Liest vuno.cfg, liste.lst, die darin genannten Nachrichtenbasen, user.bbs,\n"
        "top.mec und bottom.mec. Schreibt user.lst, msg.lst, das Bulletin VUNO.MEC, das\n"
        "Protokoll VUNO.LOG und mit SetAuto die Zeit dieses Laufs in vuno.cfg.\n",
    .MsgUsagePosting = "Sendet die Rangliste in die EchoArea, wenn eine eingestellt ist.\n",
    .MsgUsageEnd = "Siehe vuno-de(1).\n",
};

}  // namespace vuno::messages
