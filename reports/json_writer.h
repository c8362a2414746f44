// JsonWriter: a streaming writer of JSON text, straight into a string, laid out as
// the documents have always been laid out: two blanks of indentation a level, every
// member and element on a line of its own, empty lists and objects as "[]" and "{}".
// Output only: vuno never reads JSON, so there is no value tree to build.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vuno::reports {

// Appends `text` as a JSON string, quotes included: '"' and '\' escaped, the control
// characters as "\b", "\f", "\n", "\r", "\t" or "\u00xx", everything else as it
// stands, and each maximal part of a byte sequence that is no valid UTF-8 as one
// U+FFFD (as the Unicode standard advises), so a document always parses.
void AppendJsonString(std::string& out, std::string_view text);

class JsonWriter {
 public:
  // Writes members of the document's own object, whose braces are written by whoever
  // joins the parts: the first member written into an empty `out` gets no separator
  // before it, every other one ",\n".
  explicit JsonWriter(std::string& out) : out_(out) {}

  JsonWriter& Key(std::string_view name);

  JsonWriter& String(std::string_view text);
  JsonWriter& Int(int64_t value);
  JsonWriter& UInt(uint64_t value);
  JsonWriter& Bool(bool value);
  JsonWriter& Null();
  // A number with one decimal, given in tenths: 505 is written 50.5, 500 is 50.0.
  JsonWriter& Tenths(int64_t tenths);

  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();

 private:
  void BeforeValue();
  void NewLine(size_t depth);
  void Close(char bracket);

  struct Level {
    bool is_array;
    bool empty = true;
  };
  std::string& out_;
  std::vector<Level> levels_;  // the open lists and objects, innermost last
  bool after_key_ = false;
};

}  // namespace vuno::reports
