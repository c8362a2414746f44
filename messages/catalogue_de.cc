// The German texts (code page 437: \x94 is o-umlaut, \x81 u-umlaut, \x84 a-umlaut).
#include "messages/catalogue.h"

namespace vuno::messages {

// Fills one constant table with the German wording, which code reaches through a Catalogue
// reference and passes to vuno::Format. Each entry must keep the conversions of its English twin
// in number, type and order, because callers pass the same arguments whichever language is linked.
// Designators must follow the order of the struct's fields; the bulletin lines are left out and
// keep their shared defaults, while another omitted text would be an empty view. Literals are
// split where a hex escape would swallow the next letter: "besch\x84" "digt" joined would read
// \x84d, too large for a char.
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
    .MsgNothingPosted = "\nNichts gesendet: Die Zeit dieses Laufs konnte nicht gespeichert werden",
    .MsgNothingPostedLog = " %02d:%02d:%02d Nichts gesendet: Die Zeit dieses Laufs konnte nicht gespeichert werden\n",
    .MsgAnotherRun = "\nR-FEHLER! Ein anderer vuno-Lauf arbeitet in diesem Verzeichnis",
    .MsgUsageLine =
        "Aufruf: %s [-c DATEI] [-l DATEI] [--since ZEIT | --days N] [--until ZEIT] [--html DATEI]"
        " [--json DATEI]\n",
    .MsgUsage =
        "Z\x84hlt die seit dem letzten Lauf eingetroffenen Nachrichten in jeder Area der\n"
        "Area-Liste, ordnet die Schreiber nach ihrer Zahl und schreibt die Berichte.\n"
        "\n"
        "  -c DATEI       liest die Konfiguration aus DATEI statt aus vuno.cfg\n"
        "                 (eine so genannte Datei wird nie geschrieben)\n"
        "  -l DATEI       liest die Area-Liste aus DATEI statt aus liste.lst\n"
        "  --since ZEIT   z\x84hlt die nach ZEIT statt nach dem letzten Lauf\n"
        "                 eingetroffenen Nachrichten; ZEIT ist eine Ortszeit wie\n"
        "                 2026-11-01, 2026-11-01T18:30 oder 2026-11-01T18:30:00\n"
        "  --days N       z\x84hlt die Nachrichten der letzten N x 24 Stunden (N 1 bis 36500)\n"
        "  --until ZEIT   z\x84hlt nur die bis ZEIT eingetroffenen Nachrichten (ein Datum\n"
        "                 allein: bis zu seinem Ende)\n"
        "  --html DATEI   schreibt die Webseite in DATEI, wie HtmlFile\n"
        "  --json DATEI   schreibt das JSON-Dokument in DATEI, wie JsonFile\n"
        "  -h, --help     zeigt diesen Text und endet\n"
        "      --version  zeigt die Version des Programms und endet\n"
        "\n"
        "Mit --since, --days oder --until wird die Zeit dieses Laufs nicht in vuno.cfg\n"
        "gespeichert. Eine Seite des Novembers und eine der letzten sieben Tage:\n"
        "  %s --since 2026-11-01 --until 2026-11-30 --html nov.html\n"
        "  %s --days 7 --html woche.html\n"
        "\n"
        "Liest vuno.cfg, liste.lst, die darin genannten Nachrichtenbasen, user.bbs,\n"
        "top.mec und bottom.mec. Schreibt user.lst, msg.lst, das Bulletin VUNO.MEC, das\n"
        "Protokoll VUNO.LOG und mit SetAuto die Zeit dieses Laufs in vuno.cfg.\n",
    .MsgUsagePosting = "Sendet die Rangliste in die EchoArea, wenn eine eingestellt ist, au\xE1" "er bei\n"
                       "einem Lauf mit --since, --days oder --until.\n",
    .MsgUsageEnd = "Siehe vuno-de(1).\n",
    .MsgSwitchTwice = "%s: %s darf nur einmal stehen\n",
    .MsgSwitchNoValue = "%s: %s braucht einen Wert\n",
    .MsgSwitchBadTime = "%s: %s %s: erwartet eine Ortszeit wie 2026-11-01, 2026-11-01T18:30 oder"
                        " 2026-11-01T18:30:00 vom 1980-01-01 bis 2107-12-31\n",
    .MsgSwitchBadDays = "%s: %s %s: erwartet eine Zahl von Tagen von 1 bis 36500\n",
    .MsgSwitchSinceAndDays = "%s: --since und --days schlie\xE1" "en einander aus\n",
    .MsgSwitchUntilNotLater = "%s: --until muss nach dem Beginn des Zeitraums liegen\n",

    .MsgNoWebReport = "\nW-FEHLER! K\x94" "nnte Datei nicht bearbeiten : %s",
    .MsgNoWebReportLog = "W-FEHLER! K\x94" "nnte Datei nicht bearbeiten : %s\n",
    .web =
        {
            .lang = "de",
            .title = "Nachrichtenstatistik von %s",
            .period = "Neue Nachrichten vom %s bis %s",
            .period_since_last_run = "Neue Nachrichten seit dem letzten Lauf bis %s",
            .totals = "Summen",
            .areas_seen = "Bereiche",
            .messages_in_bases = "Nachrichten in den Basen",
            .new_messages = "Neue Nachrichten",
            .writers = "Schreiber",
            .area_errors = "Bereichsfehler",
            .ranking = "Rangliste der lokalen Schreiber",
            .rank = "Rang",
            .name = "Name",
            .messages = "Nachrichten",
            .share = "Anteil",
            .decimal_point = ",",
            .ranking_empty = "Kein lokaler Schreiber in diesem Zeitraum.",
            .top_writers = "Die 50 flei\xE1igsten Schreiber aller Systeme",
            .local = "Lokaler Benutzer",
            .yes = "ja",
            .no = "nein",
            .per_day = "Neue Nachrichten pro Tag",
            .date = "Datum",
            .per_month = "Neue Nachrichten pro Monat",
            .month = "Monat",
            .per_hour = "Neue Nachrichten nach Stunde der Ankunft",
            .hour = "Stunde",
            .per_weekday = "Neue Nachrichten nach Wochentag der Ankunft",
            .weekday = "Wochentag",
            .weekday_names = "Mo Di Mi Do Fr Sa So",
            .areas = "Bereiche",
            .area = "Bereich",
            .format = "Format",
            .in_base = "In der Basis",
            .newer = "Neu",
            .status = "Zustand",
            .ok = "ok",
            .missing = "fehlt",
            .damaged = "besch\x84" "digt",
            .receivers = "Die 20 h\x84" "ufigsten Empf\x84" "nger",
            .subjects = "Die 20 h\x84" "ufigsten Betreffs",
            .subject = "Betreff",
            .bytes = "Die 20 Schreiber mit dem meisten Text",
            .text_bytes = "Textbytes",
            .change = "Ver\x84nderung",
            .new_entry = "neu",
            .lines = "Zeilen",
            .quoted = "Zitiert",
            .quoters = "Die 20 Schreiber, die am meisten zitieren (ab 5 neuen Nachrichten)",
            .quoted_share = "Zitatanteil",
            .programs = "Die 20 Programme, mit denen die meisten Nachrichten geschrieben wurden",
            .program = "Programm",
            .networks = "Die 20 aktivsten Netze",
            .network = "Netz",
            .zones = "Nachrichten je Zone",
            .zone = "Zone",
            .area_writers = "Flei\xE1igste Schreiber",
            .numbers = "Die Zahlen",
            .none = "Keine in diesem Zeitraum.",
            .made_by = "Erstellt von %s %s",
        },
};

}  // namespace vuno::messages
