// The files the lab writes and reads. A written file appears whole or not at all: it grows in
// a temporary file of its own beside the target and is renamed over it when complete, so a
// failed or interrupted run never leaves a cut file under the target's name and never removes
// a file it did not make. A target that cannot be replaced that way (a device, a FIFO, a
// folder that takes no new file) is written directly. "-" is standard output everywhere.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace lab {

// True for the name that means standard output (or standard input, for a reader).
inline bool IsStdStream(const std::string& path) { return path == "-"; }

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // a file not committed is dropped: its temporary file is removed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // False with *error ("cannot write PATH: why") when the target cannot be written at all.
  bool open(const std::string& path, std::string* error);
  // Appends; false once any write has failed (the error is reported by commit).
  bool write(const void* data, size_t size);
  bool write(const std::string& text) { return write(text.data(), text.size()); }
  // Puts the whole file in place. False with *error when any write, the close or the rename
  // failed; the target is then as it was (unless it is written directly).
  bool commit(std::string* error);
  bool isOpen() const { return m_fd >= 0; }
  const std::string& path() const { return m_path; }

 private:
  void drop();

  std::string m_path;    // as the user named it, for messages
  std::string m_target;  // where the file goes (a symbolic link followed)
  std::string m_temp;    // empty when written directly
  int m_fd = -1;
  bool m_replaces = false;  // the temporary file takes the place of an existing file
  bool m_ok = true;
  int m_errno = 0;
};

// The whole of `bytes` to `path` at once.
bool WriteOutput(const std::string& path, const std::string& bytes, std::string* error);

// Writes a summary or result line to stream (stdout or stderr) and flushes it; false with
// *error when it did not all get there (a full device, a closed pipe).
bool WriteSummary(const std::string& text, std::FILE* stream, std::string* error);
// The last thing a command does: flushes stdout and returns 0, or says why it failed (after
// "PROGRAM: ") and returns 1.
int FinishStdout(const char* program);

// The largest script or CSV the lab reads: far beyond any real one, and a bound on memory
// when a name points at something endless (/dev/zero).
constexpr size_t kMaxInputBytes = 256u << 20;

// Reads the whole of `path` ("-": standard input) into *text. False with *error ("PATH is a
// directory", "PATH is larger than 256 MB", "cannot read PATH: why").
bool ReadInput(const std::string& path, std::string* text, std::string* error, size_t limit = kMaxInputBytes);

// The same for a file from elsewhere (a recording): only a file on a disk is read, so a FIFO,
// a device or a folder is refused at once instead of hanging or filling memory, and one
// larger than limit before a byte of it is read. Standard input ("-") is the user's own.
bool ReadRecording(const std::string& path, std::string* text, std::string* error, size_t limit = kMaxInputBytes);

}  // namespace lab
