// The game program's command line: play (recording it, if asked), watch a recording, or say
// what it is. Anything else is refused with a short usage and status 2.
#pragma once

#include <string>

namespace replay {

struct ProgramOptions {
  enum class Mode { Game, Play, Help, Version } mode = Mode::Game;
  std::string record;  // --record FILE: the game as a script, as it goes
  std::string play;    // --play FILE
  double speed = 1.0;  // --speed N: N times the game's own pace
  long maxTicks = 10000000;  // --max-ticks N: a recording of more ticks is refused
};

// False with *error (one line) for arguments the program does not take.
bool ParseProgramOptions(int argc, const char* const* argv, ProgramOptions* options, std::string* error);

// "usage: ..." lines, and the whole --help text.
std::string ProgramUsage(const char* me);
std::string ProgramHelp(const char* me);

constexpr double kMinSpeed = 0.1;
constexpr double kMaxSpeed = 100.0;

}  // namespace replay
