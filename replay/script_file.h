// A recording as it is made: whole script lines, each on disk (handed to the system) as soon as
// it is written, so that a crash or a closed window leaves a script that replays up to the last
// tick. A run of ticks is one "tick N" line, rewritten in place as N grows; where the file
// cannot seek (a pipe) every tick gets a line of its own instead.
#pragma once

#include <cstdio>
#include <string>

namespace replay {

class ScriptFile {
 public:
  ScriptFile() = default;
  ~ScriptFile();
  ScriptFile(const ScriptFile&) = delete;
  ScriptFile& operator=(const ScriptFile&) = delete;

  // Creates or empties path ("-": standard output); false (errno set) when it cannot be written.
  bool open(const std::string& path);
  // Writes to a stream already open (not closed by close()).
  void attach(std::FILE* stream);
  // One whole line (no newline in it); ends the current run of ticks.
  void line(const std::string& text);
  // One more tick in the current run.
  void tick();
  // Closes the file; false when any write failed.
  bool close();
  bool ok() const { return m_ok; }

 private:
  void write(const std::string& text);
  std::FILE* m_file = nullptr;
  bool m_owned = false;
  bool m_ok = true;
  bool m_seekable = false;
  long m_runStart = -1;  // offset of the run's "tick N" line
  long m_run = 0;
};

// The same lines kept in memory, ticks of a run counted into one line.
class ScriptText {
 public:
  void line(const std::string& text);
  void tick();
  void clear();
  std::string text() const;  // every line so far, each ending in a newline
  bool empty() const { return m_done.empty() && m_run == 0; }

 private:
  std::string m_done;
  long m_run = 0;
};

}  // namespace replay
