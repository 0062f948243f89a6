// The per-tick trace: one JSON object a line with the whole world after a tick. Doubles are
// written in the shortest form that reads back to the same double, so a trace compares
// bit for bit with any other model of the rules.
#pragma once

#include <string>

#include "lab/output.h"

class CGameDlg;

namespace lab {

// Appends one line (with its newline) for the world of dlg after tick number `tick`.
void AppendTraceLine(std::string& out, long tick, const CGameDlg& dlg);

// The shortest decimal form of v that reads back to v ("284", "0.71", "1e-05").
void AppendDouble(std::string& out, double v);
// The same through printf and strtod, for C++ libraries without std::to_chars for doubles
// (Emscripten's); AppendDouble uses it there.
void AppendShortestDouble(std::string& out, double v);

// A trace being written: lines are gathered and written in large pieces, and the file
// appears whole or not at all (lab/output.h). Without open, add does nothing.
class TraceFile {
 public:
  bool open(const std::string& path, std::string* error) { return m_out.open(path, error); }
  // Puts the whole trace in place; false with *error when any part of it failed.
  bool commit(std::string* error);
  void add(long tick, const CGameDlg& dlg);

 private:
  void flush();
  OutputFile m_out;
  std::string m_buffer;
};

}  // namespace lab
