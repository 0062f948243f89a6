// The platform layer's calls on the process around the program, for the lab under node: the
// programs it starts (gnuplot), the PATH it finds them on and whether a stream is a terminal
// are node's, which Emscripten's own C library does not reach. In a page they answer as for
// a process with no programs and no terminal.
#include <emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/platform/platform.h"

namespace {

EM_JS(int, NodeIsTerminal, (int fd), {
  if (typeof process === 'undefined' || !process.versions || !process.versions.node) return 0;
  try {
    return require('tty').isatty(fd) ? 1 : 0;
  } catch (e) {
    return 0;
  }
});

// Writes the path of an executable file NAME on node's PATH into out (size bytes); its length,
// or 0 when there is none.
EM_JS(int, NodeFindProgram, (const char* name, char* out, int size), {
  if (typeof process === 'undefined' || !process.versions || !process.versions.node) return 0;
  const fs = require('fs');
  const path = require('path');
  const wanted = UTF8ToString(name);
  for (const dir of (process.env.PATH || '/usr/bin:/bin').split(path.delimiter)) {
    const candidate = path.join(dir || '.', wanted);
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      if (!fs.statSync(candidate).isFile()) continue;
    } catch (e) {
      continue;
    }
    if (lengthBytesUTF8(candidate) + 1 > size) return 0;
    stringToUTF8(candidate, out, size);
    return lengthBytesUTF8(candidate);
  }
  return 0;
});

// Runs program with argc words at argv in dir, its input and output on the null device and
// its errors on ours, and waits for it: its exit status, or -1.
EM_JS(int, NodeRunProgram, (const char* program, const char* const* argv, int argc, const char* dir), {
  if (typeof process === 'undefined' || !process.versions || !process.versions.node) return -1;
  const args = [];
  for (let i = 0; i < argc; ++i) args.push(UTF8ToString(HEAPU32[(argv >> 2) + i]));
  try {
    const r = require('child_process').spawnSync(UTF8ToString(program), args,
                                                 {cwd: UTF8ToString(dir), stdio: ['ignore', 'ignore', 'inherit']});
    return r.error || r.status === null ? -1 : r.status;
  } catch (e) {
    return -1;
  }
});

}  // namespace

namespace fw::platform {

bool IsTerminal(std::FILE* stream) { return NodeIsTerminal(fileno(stream)) != 0; }

std::string FindProgram(const std::string& name) {
  char path[4096];
  const int n = NodeFindProgram(name.c_str(), path, sizeof path);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

int RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& dir) {
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  return NodeRunProgram(program.c_str(), argv.data(), static_cast<int>(argv.size()), dir.c_str());
}

}  // namespace fw::platform
