// The fields are written in the order the manual lists them, straight into the text
// of the document; the texts are valid UTF-8 already.
#include "reports/json_report.h"

#include "reports/json_writer.h"

namespace vuno::reports {

namespace {

// The caller writes the key first and passes what Key returns, the same writer, so the array
// becomes that key's value. The two field names let one loop serve lists of names, subjects,
// programs and byte counts.
void Counted(JsonWriter& json, const std::vector<CountedText>& list, const char* text_field,
             const char* count_field) {
  json.BeginArray();
  for (const CountedText& entry : list) {
    json.BeginObject().Key(text_field).String(entry.text).Key(count_field).UInt(entry.count).EndObject();
  }
  json.EndArray();
}

// The date text comes from DayLineText for days and months alike; a month line has day 0, so
// {1995, 3, 0, 5} is dated "1995-03".
void Dated(JsonWriter& json, const std::vector<DayLine>& list, const char* date_field) {
  json.BeginArray();
  for (const DayLine& day : list) {
    json.BeginObject().Key(date_field).String(DayLineText(day)).Key("messages").UInt(day.messages).EndObject();
  }
  json.EndArray();
}

// N comes from the array's type, so zeros are written too and an element's position tells its hour
// or weekday.
template <size_t N>
void Numbers(JsonWriter& json, const std::array<uint64_t, N>& numbers) {
  json.BeginArray();
  for (const uint64_t number : numbers) json.UInt(number);
  json.EndArray();
}

// Writes the value itself instead of returning a text, because an area without a format gets a
// JSON null, which no string could stand for.
void FormatField(JsonWriter& json, scan::AreaFormat format) {
  switch (format) {
    case scan::AreaFormat::kSquish: json.String("squish"); return;
    case scan::AreaFormat::kJam: json.String("jam"); return;
    case scan::AreaFormat::kMsg: json.String("msg"); return;
    case scan::AreaFormat::kNone: break;
  }
  json.Null();
}

const char* StatusField(scan::AreaStatus status) {
  switch (status) {
    case scan::AreaStatus::kMissing: return "missing";
    case scan::AreaStatus::kDamaged: return "damaged";
    case scan::AreaStatus::kOk: break;
  }
  return "ok";
}

}  // namespace

// Reads only the scan's own lists, none of the sorted writers. The text starts without a separator
// and ends without a comma; JsonDocument supplies both.
std::string JsonScanFields(const WebReportData& data) {
  std::string out;
  JsonWriter json(out);
  json.Key("areas").BeginArray();
  for (const AreaLine& area : data.area_lines) {
    json.BeginObject().Key("path").String(area.path).Key("format");
    FormatField(json, area.format);
    // The message count is signed, since a damaged area can carry -1, while the newer messages are
    // an unsigned count.
    json.Key("messages").Int(area.messages).Key("new").UInt(area.newer);
    json.Key("status").String(StatusField(area.status));
    Counted(json.Key("writers"), area.writers, "name", "messages");
    json.EndObject();
  }
  json.EndArray();
  Dated(json.Key("days"), data.days, "date");
  Dated(json.Key("months"), data.months, "month");
  Numbers(json.Key("hours"), data.hours);
  Numbers(json.Key("weekdays"), data.weekdays);
  Counted(json.Key("receivers"), data.receivers, "name", "messages");
  Counted(json.Key("subjects"), data.subjects, "subject", "messages");
  Counted(json.Key("programs"), data.programs, "program", "messages");
  json.Key("networks").BeginArray();
  for (const NetLine& net : data.networks) {
    json.BeginObject().Key("network").String(NetLineText(net)).Key("messages").UInt(net.messages).EndObject();
  }
  json.EndArray();
  json.Key("zones").BeginArray();
  for (const ZoneLine& zone : data.zones) {
    json.BeginObject().Key("zone").UInt(zone.zone).Key("messages").UInt(zone.messages).EndObject();
  }
  json.EndArray();
  return out;
}

// Two strings are filled because the scan's fields stand between them in the document.
JsonWriterFields JsonWriterParts(const WebReportData& data) {
  JsonWriterFields fields;
  JsonWriter json(fields.head);
  json.Key("format").Int(kJsonFormat);
  json.Key("program").String(data.program);
  json.Key("version").String(data.version);
  json.Key("board").String(data.board);
  json.Key("period").BeginObject();
  json.Key("from");
  // The key is written either way, so a reader always finds "from", with null when there is no
  // start time.
  if (data.period_from) {
    json.String(*data.period_from);
  } else {
    json.Null();
  }
  json.Key("to").String(data.period_to);
  json.EndObject();
  json.Key("totals").BeginObject();
  json.Key("areas").UInt(data.areas).Key("messages").Int(data.messages).Key("new").UInt(data.newer);
  json.Key("writers").UInt(data.writers).Key("area_errors").UInt(data.area_errors);
  json.Key("undated").UInt(data.undated);
  json.EndObject();
  json.Key("ranking").BeginArray();
  for (const RankedLine& line : data.ranking) {
    json.BeginObject().Key("rank").UInt(line.rank).Key("name").String(line.name);
    json.Key("messages").UInt(line.messages).Key("previous_rank");
    // Null means that no previous rank is known; the member itself is never left out.
    if (line.previous_rank) {
      json.UInt(*line.previous_rank);
    } else {
      json.Null();
    }
    json.EndObject();
  }
  json.EndArray();
  json.Key("writers").BeginArray();
  for (const WriterLine& line : data.top_writers) {
    json.BeginObject().Key("name").String(line.name).Key("messages").UInt(line.messages);
    json.Key("local").Bool(line.local).Key("lines").UInt(line.lines).Key("quoted").UInt(line.quoted).EndObject();
  }
  json.EndArray();
  // A second writer on the still empty `bytes` puts no comma before its first key, as a new part
  // needs.
  JsonWriter tail(fields.bytes);
  Counted(tail.Key("bytes"), data.text_bytes, "name", "bytes");
  tail.Key("quoters").BeginArray();
  for (const QuoterLine& line : data.quoters) {
    tail.BeginObject().Key("name").String(line.name).Key("messages").UInt(line.messages);
    tail.Key("lines").UInt(line.lines).Key("quoted").UInt(line.quoted);
    // The share is held in tenths of a percent: 250 is written as 25.0.
    tail.Key("share").Tenths(static_cast<int64_t>(line.share_tenths)).EndObject();
  }
  tail.EndArray();
  return fields;
}

// The commas between the parts are fixed, so no part may be empty; the two functions above write
// their keys even for empty data.
std::string JsonDocument(const JsonWriterFields& writer_fields, std::string_view scan_fields) {
  std::string out;
  // The braces, commas and line feeds add 9 bytes, so 16 spare ones let the text be built in a
  // single allocation.
  out.reserve(writer_fields.head.size() + scan_fields.size() + writer_fields.bytes.size() + 16);
  out.append("{\n").append(writer_fields.head).append(",\n").append(scan_fields).append(",\n");
  out.append(writer_fields.bytes).append("\n}\n");
  return out;
}

std::string JsonReport(const WebReportData& data) { return JsonDocument(JsonWriterParts(data), JsonScanFields(data)); }

}  // namespace vuno::reports
