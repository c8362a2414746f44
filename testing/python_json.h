// Reading JSON in tests through Python 3's json module, a parser every machine that
// runs the tests has, so that vuno's own JSON writer is checked by code that shares
// nothing with it. Without python3 on PATH the callers skip, saying why.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vuno::testing {

// The reason a test that reads JSON is skipped: python3 is not on PATH.
[[nodiscard]] std::optional<std::string> PythonJsonMissing();

// A path into a document: member names and list indexes separated by "/"
// ("writers/5/name"); "#" as the last step is the number of elements or members,
// "@keys" the list of an object's member names in their order.
struct JsonExpectation {
  std::string path;
  std::string expected;  // a JSON text; compared as values (members in any order)
};

// "" when the document parses and every expectation holds, else one line for each
// that does not (or the parser's complaint).
[[nodiscard]] std::string JsonMismatches(std::string_view document, const std::vector<JsonExpectation>& expectations);

// The document parsed and written again with two blanks of indentation, as a
// standard writer lays it out, with a line feed at the end; none when it does not parse.
[[nodiscard]] std::optional<std::string> JsonRedumped(std::string_view document);

// Runs a Python script with the parsed document in the variable `doc`; what it prints
// (none when the document does not parse or the script fails).
[[nodiscard]] std::optional<std::string> JsonScript(std::string_view document, std::string_view script);

// `text` as a JSON string literal, for building expectations.
[[nodiscard]] std::string JsonQuoted(std::string_view text);

}  // namespace vuno::testing
