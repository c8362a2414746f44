/*
 * Checks and rewrites JSON by handing it to a python3 child process. RunPython joins a fixed
 * prelude, which parses standard input into `doc`, with a script and runs both through RunProgram.
 * JsonMismatches turns a failed run into a message, while JsonRedumped and JsonScript pass on the
 * empty optional.
 */
#include "testing/python_json.h"

#include <cstdio>

#include "testing/process_runner.h"

namespace vuno::testing {

namespace {

// The document comes on standard input as bytes, so a text that is no UTF-8 fails
// to parse instead of being repaired on the way.
constexpr std::string_view kPrelude = R"(import json, sys
doc = json.loads(sys.stdin.buffer.read().decode("utf-8"))
def out(text):
    sys.stdout.buffer.write(text.encode("utf-8"))
)";

// Arguments come in pairs of path and expected text. Empty steps are dropped, so the path "" means
// the whole document. Values are compared as dumps with sorted keys: member order is ignored, list
// order counts, and 1 differs from 1.0.
constexpr std::string_view kMismatches = R"(
def canon(value):
    return json.dumps(value, sort_keys=True, ensure_ascii=False)
args = sys.argv[1:]
for path, expected in zip(args[0::2], args[1::2]):
    value = doc
    try:
        for step in [s for s in path.split("/") if s]:
            if step == "#":
                value = len(value)
            elif step == "@keys":
                value = list(value.keys())
            elif isinstance(value, list):
                value = value[int(step)]
            else:
                value = value[step]
    except (KeyError, IndexError, ValueError, TypeError) as e:
        out(path + ": not in the document (" + repr(e) + ")\n")
        continue
    if canon(value) != canon(json.loads(expected)):
        out(path + ": " + canon(value) + " is not " + canon(json.loads(expected)) + "\n")
)";

std::optional<std::string> RunPython(std::string_view document, std::string_view script,
                                     std::vector<std::string> args, std::string* error = nullptr) {
  const std::optional<std::string> python = FindOnPath("python3");
  if (!python) return std::nullopt;
  RunRequest request;
  request.program = *python;
  request.args = {"-c", std::string(kPrelude) + std::string(script)};
  request.args.insert(request.args.end(), args.begin(), args.end());
  request.stdin_bytes = std::string(document);
  const RunResult run = RunProgram(request);
  // exit_code stays -1 when the program did not start or was ended by a signal, so those cases
  // land here too. Python's own complaint is preferred over the runner's.
  if (run.exit_code != 0) {
    if (error) *error = run.err.empty() ? run.error : run.err;
    return std::nullopt;
  }
  return run.out;
}

}  // namespace

std::optional<std::string> PythonJsonMissing() {
  if (FindOnPath("python3")) return std::nullopt;
  return "python3 is not on PATH: the JSON documents are not parsed";
}

std::string JsonMismatches(std::string_view document, const std::vector<JsonExpectation>& expectations) {
  std::vector<std::string> args;
  for (const JsonExpectation& e : expectations) {
    args.push_back(e.path);
    args.push_back(e.expected);
  }
  std::string error;
  const std::optional<std::string> out = RunPython(document, kMismatches, std::move(args), &error);
  if (!out) return "the document does not parse, or python3 failed: " + error;
  return *out;
}

std::optional<std::string> JsonRedumped(std::string_view document) {
  return RunPython(document, "out(json.dumps(doc, indent=2, ensure_ascii=False) + \"\\n\")\n", {});
}

std::optional<std::string> JsonScript(std::string_view document, std::string_view script) {
  return RunPython(document, script, {});
}

std::string JsonQuoted(std::string_view text) {
  std::string out = "\"";
  for (const char ch : text) {
    // Without the cast, a byte of UTF-8 text such as 0xC3 could be negative and be taken for a
    // control character below.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(ch);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out.append(escape);
    } else {
      out.push_back(ch);
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace vuno::testing
