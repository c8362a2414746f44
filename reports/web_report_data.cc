// The lists of the most frequent texts are ordered by their amount, then by the bytes
// of the text as read, so two runs over the same board give the same lists whatever
// order the tallies hold them in.
#include "reports/web_report_data.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <unordered_map>

#include "common/byte_order.h"
#include "reports/name_text.h"
#include "reports/shown_writers.h"

namespace vuno::reports {

namespace {

using Entry = std::pair<std::string_view, uint64_t>;

// Different texts never tie, so the unstable sorts used here still have a single possible result.
bool ComesFirst(const Entry& a, const Entry& b) {
  if (a.second != b.second) return a.second > b.second;
  return BytesBefore(a.first, b.first);
}

// The `limit` first entries in that order, leaving out those `skip` refuses. Few are
// ever refused, so `skip` is asked only of the entries that come first: a window
// twice the size needed, widened while refusals leave it short.
template <typename Skip>
std::vector<CountedText> Top(std::vector<Entry> entries, size_t limit, Utf8Converter& convert, Skip skip) {
  std::vector<CountedText> top;
  // With limit 10 and 100 entries the window starts at 20. If 12 of those are refused, 8 are
  // taken, the window grows to 80 and only entries 20 to 79 are sorted next.
  size_t window = std::min(entries.size(), 2 * limit);
  size_t sorted = 0;
  size_t next = 0;  // the first entry not yet asked about
  for (;;) {
    if (window > sorted) {
      // Sorting can start at `sorted` because the earlier pass already moved the foremost entries
      // to the front; whatever lies behind them comes later in the order.
      std::partial_sort(entries.begin() + static_cast<std::ptrdiff_t>(sorted),
                        entries.begin() + static_cast<std::ptrdiff_t>(window), entries.end(), ComesFirst);
      sorted = window;
    }
    for (; next < sorted && top.size() < limit; ++next) {
      // `skip` sees the text as read, before conversion, since hidden names are compared in the
      // board's own charset.
      if (!skip(entries[next])) top.push_back({convert.ToUtf8(entries[next].first), entries[next].second});
    }
    // The second test ends the loop when refusals leave the list short of `limit`; by then each
    // entry has been asked about. It also covers an empty input.
    if (top.size() == limit || sorted == entries.size()) return top;
    window = std::min(entries.size(), 4 * window);
  }
}

// Tenths of a per cent, rounded to nearest by adding half of `whole`: 2 of 3 gives (2000 + 1) / 3
// = 667, or 66.7 per cent. `whole` must not be zero.
uint64_t ShareTenths(uint64_t part, uint64_t whole) {
  // In 128 bits: a writer's lines times 1000 may pass 64.
  return static_cast<uint64_t>((static_cast<unsigned __int128>(part) * 1000 + whole / 2) / whole);
}

// Takes the full year and a month from 1; callers convert from their own counting first. Values
// are printed unchecked.
std::string DateTimeText(int year, int month, int day, int hour, int minute, int second) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
  return text;
}

}  // namespace

// Day 0 marks a line for a whole month, as GatherScanFigures makes them: 1995, 3, 0 gives
// "1995-03".
std::string DayLineText(const DayLine& line) {
  char text[32];
  if (line.day == 0) {
    std::snprintf(text, sizeof text, "%04d-%02d", line.year, line.month);
  } else {
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", line.year, line.month, line.day);
  }
  return text;
}

std::string NetLineText(const NetLine& line) { return std::to_string(line.zone) + ":" + std::to_string(line.net); }

// The high word is the date (years since 1980, month, day), the low word the time with seconds
// halved. 0x1E6570A4 splits into 0x1E65, 15 years, month 3, day 5, and 0x70A4, 14:05 and 4 * 2
// seconds: "1995-03-05T14:05:08". Fields are not checked, so callers test the stamp first.
std::string StampText(PackedStamp stamp) {
  const uint32_t date = stamp >> 16;
  const uint32_t time = stamp & 0xFFFF;
  return DateTimeText(static_cast<int>(date >> 9) + 1980, static_cast<int>((date >> 5) & 0x0F),
                      static_cast<int>(date & 0x1F), static_cast<int>(time >> 11),
                      static_cast<int>((time >> 5) & 0x3F), static_cast<int>(time & 0x1F) * 2);
}

// LocalTime counts years from 1900 and months from 0, so 95 and 2 stand for March 1995.
std::string LocalTimeText(const LocalTime& t) {
  return DateTimeText(t.year + 1900, t.month + 1, t.mday, t.hour, t.minute, t.second);
}

// Fills what the scan alone determines and reads neither `writers` nor `previous_ranking`. The
// roster, hidden names, days and extra tally must be set; `name_case` may be null.
WebReportData GatherScanFigures(const WebReportInputs& in) {
  Utf8Converter convert(in.charset);
  const ShownWriters shown(*in.roster, *in.hidden_names, in.name_case);
  WebReportData data;
  data.program = std::string(in.program);
  data.version = std::string(in.version);
  data.board = convert.ToUtf8(in.board);
  // A stamp that is no calendar date leaves `period_from` unset rather than printing impossible
  // fields.
  if (IsCalendarStamp(in.last_run)) data.period_from = StampText(in.last_run);
  data.areas = in.counters.areas_seen;
  data.messages = in.counters.message_total;
  data.area_errors = in.counters.area_errors;

  // The day table counts a message by its fields as they are, so one of month 13 lands
  // in January of the year after; the lists count only the messages of calendar days,
  // by date word in the order of time, from the first year the table holds.
  const scan::ExtraTally& extra = *in.extra;
  const std::span<const uint64_t> dated = extra.dated_days();
  // baseYear counts from 1900 and date words from 1980: base year 95 gives 15 << 9 = 7680, just
  // below the first day of 1995. The inner maximum stops a base before 1980 from going negative
  // and wrapping in the cast.
  const uint32_t first_date =
      std::max(static_cast<uint32_t>(std::max(0, in.days->baseYear() - 80)) << 9, extra.first_dated());
  for (uint32_t date = first_date; date < dated.size(); ++date) {
    const uint64_t count = dated[date];
    if (count == 0) continue;
    const int year = static_cast<int>(date >> 9) + 1980;
    const int month = static_cast<int>((date >> 5) & 0x0F);
    data.days.push_back({year, month, static_cast<int>(date & 0x1F), count});
    // Comparing with the last month only is enough because date words rise with time; in any other
    // order a month could get several lines.
    if (data.months.empty() || data.months.back().year != year || data.months.back().month != month) {
      data.months.push_back({year, month, 0, 0});
    }
    data.months.back().messages += count;
  }
  data.undated = extra.undated();

  for (const scan::AreaFigures& area : extra.areas()) {
    AreaLine line{convert.ToUtf8(area.path), area.format, area.status, area.messages, area.newer};
    for (const scan::AreaWriter& writer : area.writers) line.writers.push_back({convert.ToUtf8(writer.name), writer.messages});
    data.area_lines.push_back(std::move(line));
  }
  data.hours = extra.hours();
  data.weekdays = extra.weekdays();
  // Hidden names apply to receivers, who are people, but not to subjects or programs.
  const auto hidden = [&](const Entry& e) { return shown.IsHidden(e.first); };
  const auto keep_all = [](const Entry&) { return false; };
  data.receivers = Top(extra.receivers().Entries(), kTopEntries, convert, hidden);
  data.subjects = Top(extra.subjects().Entries(), kTopEntries, convert, keep_all);
  data.programs = Top(extra.programs().Entries(), kTopEntries, convert, keep_all);

  std::vector<NetLine> nets;
  std::vector<ZoneLine> zones;
  // The key packs the zone in the upper 16 bits and the net in the lower: 2 * 65536 + 5020 =
  // 136092 is 2:5020.
  for (const auto& [net, messages] : extra.networks()) {
    nets.push_back({static_cast<uint16_t>(net >> 16), static_cast<uint16_t>(net & 0xFFFF), messages});
  }
  std::sort(nets.begin(), nets.end(), [](const NetLine& a, const NetLine& b) {
    if (a.messages != b.messages) return a.messages > b.messages;
    return a.zone != b.zone ? a.zone < b.zone : a.net < b.net;
  });
  // Zones are summed over the full list of nets, so this must come before the list is cut to
  // kTopEntries; otherwise the zone totals would lack the smaller nets.
  for (const NetLine& net : nets) {
    const auto zone = std::find_if(zones.begin(), zones.end(), [&](const ZoneLine& z) { return z.zone == net.zone; });
    if (zone == zones.end()) {
      zones.push_back({net.zone, net.messages});
    } else {
      zone->messages += net.messages;
    }
  }
  std::sort(zones.begin(), zones.end(), [](const ZoneLine& a, const ZoneLine& b) {
    return a.messages != b.messages ? a.messages > b.messages : a.zone < b.zone;
  });
  if (nets.size() > kTopEntries) nets.resize(kTopEntries);
  data.networks = std::move(nets);
  data.zones = std::move(zones);
  return data;
}

// Completes the data begun by GatherScanFigures. It adds to `newer` and appends to the lists, so a
// second call on the same data would count the writers twice. `writers` must be in ranking order.
void AddWriterFigures(const WebReportInputs& in, WebReportData& data) {
  Utf8Converter convert(in.charset);
  const ShownWriters shown(*in.roster, *in.hidden_names, in.name_case);
  data.period_to = LocalTimeText(in.until ? *in.until : in.write_back_time);
  data.writers = in.writers.size();
  // Counts every writer's messages, including those of hidden and foreign writers.
  for (const scan::WriterEntry& writer : in.writers) data.newer += writer.msgCount;

  // An empty previous ranking counts as unknown, like a missing one; otherwise every writer would
  // look new to the ranking.
  data.previous_ranking_known = in.previous_ranking != nullptr && in.previous_ranking->size() != 0;
  uint64_t rank = 0;
  for (const scan::WriterEntry* writer : RankedWriters(in.writers, shown, in.best_count)) {
    // The earlier place is looked up by the name in its listed form, before conversion to UTF-8.
    const std::string list_name = ListName(writer->Name());
    const std::optional<uint64_t> previous =
        in.previous_ranking != nullptr ? in.previous_ranking->PlaceOf(list_name) : std::nullopt;
    data.ranking.push_back({++rank, convert.ToUtf8(list_name), writer->msgCount, previous});
  }
  // By each writer's place in first-met order; under MergeNameCase a writer's lines
  // are those of all its spellings.
  const std::vector<scan::WriterLines>& line_tally = in.extra->lines();
  std::unordered_map<std::string, scan::LineCounts> merged_lines;
  if (in.name_case != nullptr) {
    for (size_t order = 0; order < line_tally.size(); ++order) {
      const std::string_view name = in.extra->LinesName(order);
      // A place without a name is passed over, so its lines are not credited to a writer.
      if (name.empty()) continue;
      const scan::WriterLines& counts = line_tally[order];
      merged_lines[in.name_case->Key(name)] += scan::LineCounts{.lines = counts.lines, .quoted = counts.quoted};
    }
  }
  // A writer without an entry, by place or by key, gets zero counts, which the quoter list below
  // then leaves out.
  const auto lines_of = [&](const scan::WriterEntry& writer) {
    if (in.name_case == nullptr) {
      if (writer.order >= line_tally.size()) return scan::LineCounts{};
      const scan::WriterLines& counts = line_tally[writer.order];
      return scan::LineCounts{.lines = counts.lines, .quoted = counts.quoted};
    }
    const auto found = merged_lines.find(in.name_case->Key(writer.Name()));
    return found == merged_lines.end() ? scan::LineCounts{} : found->second;
  };
  // Unlike the ranking, this list keeps foreign writers and marks whether each is local; only
  // hidden ones are passed over.
  for (const scan::WriterEntry& writer : in.writers) {
    if (data.top_writers.size() >= kTopWriters) break;
    if (shown.IsHidden(writer.Name())) continue;
    const scan::LineCounts counts = lines_of(writer);
    data.top_writers.push_back(
        {convert.ToUtf8(writer.Name()), writer.msgCount, shown.IsLocal(writer.Name()), counts.lines, counts.quoted});
  }

  // Shares compared as the reports show them, in tenths of a per cent.
  struct Quoter {
    const scan::WriterEntry* writer;
    scan::LineCounts counts;
    uint64_t tenths;
  };
  std::vector<Quoter> quoters;
  for (const scan::WriterEntry& writer : in.writers) {
    if (writer.msgCount < kQuoterMessages) continue;
    const scan::LineCounts counts = lines_of(writer);
    // The test for zero lines also protects the division in ShareTenths.
    if (counts.lines == 0 || shown.IsHidden(writer.Name())) continue;
    quoters.push_back({&writer, counts, ShareTenths(counts.quoted, counts.lines)});
  }
  // Rounded shares can tie where exact ones differ: 1 of 3 and 333 of 1000 both give 333, and the
  // writer with more lines goes first.
  const auto first = [](const Quoter& a, const Quoter& b) {
    if (a.tenths != b.tenths) return a.tenths > b.tenths;
    if (a.counts.lines != b.counts.lines) return a.counts.lines > b.counts.lines;
    // Equal amounts of 0 leave the decision to the bytes of the names.
    return ComesFirst({a.writer->Name(), 0}, {b.writer->Name(), 0});
  };
  // partial_sort needs a middle inside the range, so the count is capped when there are fewer
  // quoters.
  const size_t shown_quoters = std::min(quoters.size(), kTopEntries);
  std::partial_sort(quoters.begin(), quoters.begin() + static_cast<std::ptrdiff_t>(shown_quoters), quoters.end(), first);
  for (size_t i = 0; i < shown_quoters; ++i) {
    const Quoter& q = quoters[i];
    data.quoters.push_back({convert.ToUtf8(q.writer->Name()), q.writer->msgCount, q.counts.lines, q.counts.quoted, q.tenths});
  }

  const auto hidden = [&](const Entry& e) { return shown.IsHidden(e.first); };
  std::vector<Entry> text_bytes;
  text_bytes.reserve(in.writers.size());
  for (const scan::WriterEntry& writer : in.writers) text_bytes.emplace_back(writer.Name(), writer.text_bytes);
  data.text_bytes = Top(std::move(text_bytes), kTopEntries, convert, hidden);
}

// The scan half must run first, as it creates the data that the writer half adds to.
WebReportData GatherWebReportData(const WebReportInputs& in) {
  WebReportData data = GatherScanFigures(in);
  AddWriterFigures(in, data);
  return data;
}

}  // namespace vuno::reports
