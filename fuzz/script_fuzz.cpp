// The lab's script parser on arbitrary text: it never crashes; a rejected script names a line
// that exists; an accepted one, written out again command by command on the same lines,
// parses to the same commands.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/require.h"
#include "script/script.h"

using fuzz::Require;
using lab::Command;

namespace {

bool Same(const Command& x, const Command& y) {
  return x.kind == y.kind && x.line == y.line && x.a == y.a && x.b == y.b && x.c == y.c && x.text == y.text &&
         x.readApart == y.readApart && (!x.readApart || (x.readX == y.readX && x.readY == y.readY));
}

bool Same(const lab::Script& x, const lab::Script& y) {
  if (x.commands.size() != y.commands.size()) return false;
  for (std::size_t i = 0; i < x.commands.size(); ++i) {
    if (!Same(x.commands[i], y.commands[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  lab::Script script;
  std::string error;
  const bool ok = lab::ParseScript(text, &script, &error);

  // What a replayer accepts is a script that parses, holds only player input and no more
  // ticks than the limit.
  std::string checkError;
  const bool playable = lab::CheckRecording(text, lab::kReplayTickLimit, &checkError);
  long ticks = 0;
  std::string inputError;
  const bool input = ok && lab::CheckPlayerInput(script, &inputError);
  for (const Command& c : script.commands) ticks += c.kind == Command::Kind::Tick ? c.a : 0;
  Require(playable == (input && ticks <= lab::kReplayTickLimit), "a recording is checked as its parsed script");

  // The same text always gives the same answer, whatever the script held before.
  lab::Script again;
  again.commands.resize(3);
  std::string againError;
  Require(lab::ParseScript(text, &again, &againError) == ok, "parsing is repeatable");

  if (!ok) {
    Require(error == againError, "the same error each time");
    int line = 0;
    int consumed = 0;
    Require(std::sscanf(error.c_str(), "line %d: %n", &line, &consumed) == 1 && consumed > 0,
            "an error begins with its line");
    int lines = 1;
    for (char ch : text) lines += ch == '\n';
    Require(line >= 1 && line <= lines, "an error names a line of the script");
    return 0;
  }
  Require(Same(script, again), "the same commands each time");

  std::string written;
  int line = 1;
  for (const Command& c : script.commands) {
    Require(c.line >= line, "commands come in the order of their lines, one a line");
    for (; line < c.line; ++line) written += '\n';
    written += lab::FormatCommand(c) + '\n';
    ++line;
  }
  lab::Script reparsed;
  std::string reparsedError;
  Require(lab::ParseScript(written, &reparsed, &reparsedError), "a written-out script parses");
  Require(Same(script, reparsed), "a written-out script parses to the same commands");
  return 0;
}
