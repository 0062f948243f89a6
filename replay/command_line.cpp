/*
 * Parses the program's arguments into ProgramOptions and builds the usage and help texts.
 * ParseProgramOptions walks the arguments once, splitting "--name=value" or taking the next
 * argument as the value, and stops at the first error. The mode is settled only after the walk, so
 * a bad argument is reported even when --help came before it. After a false return the options may
 * be partly filled and should not be used.
 */
#include "replay/command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace replay {

namespace {

bool ParseSpeed(const std::string& s, double* out) {
  if (s.empty()) return false;
  // strtod sets errno only on failure, so an old value has to be cleared first.
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // The end check refuses trailing text such as "2x". NaN compares false with both limits, so
  // isfinite has to catch it.
  if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v) || v < kMinSpeed || v > kMaxSpeed) return false;
  *out = v;
  return true;
}

}  // namespace

bool ParseProgramOptions(int argc, const char* const* argv, ProgramOptions* options, std::string* error) {
  *options = ProgramOptions();
  bool help = false, version = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool inlineValue = false;
    if (arg.compare(0, 2, "--") == 0) {
      const auto eq = arg.find('=');
      // Only the first "=" splits: "--record=a=b.txt" names the file "a=b.txt". A short option is
      // not split, so "-h=1" ends up as an unknown option.
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        inlineValue = true;
      }
    }
    const bool takesValue = arg == "--record" || arg == "--play" || arg == "--speed" || arg == "--max-ticks";
    if (takesValue && !inlineValue) {
      if (i + 1 >= argc) {
        *error = arg + " needs a value";
        return false;
      }
      // The next argument is taken whatever it looks like, which lets "--record -" work; it also
      // means "--record --play" records to a file called "--play".
      value = argv[++i];
    } else if (!takesValue && inlineValue) {
      *error = arg + " takes no value";
      return false;
    }
    if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--version") {
      version = true;
    } else if (arg == "--record" || arg == "--play") {
      std::string& slot = arg == "--record" ? options->record : options->play;
      // An empty slot stands for "not given" below and in main, so an empty file name cannot be
      // accepted.
      if (value.empty()) {
        *error = arg + " needs a file name";
        return false;
      }
      if (!slot.empty()) {
        *error = arg + " given twice";
        return false;
      }
      slot = value;
    } else if (arg == "--speed") {
      // A repeated --speed or --max-ticks is no error; the last one wins.
      if (!ParseSpeed(value, &options->speed)) {
        *error = "--speed wants a number from 0.1 to 100, not \"" + value + "\"";
        return false;
      }
    } else if (arg == "--max-ticks") {
      char* end = nullptr;
      errno = 0;
      const long n = std::strtol(value.c_str(), &end, 10);
      // strtol accepts an empty string as 0 with nothing left over, hence the separate test. The
      // upper limit fits a 32-bit long.
      if (value.empty() || errno != 0 || *end != '\0' || n < 1 || n > 2000000000L) {
        *error = "--max-ticks wants a whole number from 1 to 2000000000, not \"" + value + "\"";
        return false;
      }
      options->maxTicks = n;
    } else if (!arg.empty() && arg[0] == '-') {
      *error = "unknown option \"" + arg + "\"";
      return false;
    } else {
      *error = "unexpected argument \"" + arg + "\"";
      return false;
    }
  }
  if (!options->record.empty() && !options->play.empty()) {
    *error = "--record and --play do not go together (a replay is not recorded again)";
    return false;
  }
  // Help wins over version, and version over play. With none of them the mode stays Game, its
  // default.
  if (help) options->mode = ProgramOptions::Mode::Help;
  else if (version) options->mode = ProgramOptions::Mode::Version;
  else if (!options->play.empty()) options->mode = ProgramOptions::Mode::Play;
  return true;
}

std::string ProgramUsage(const char* me) {
  const std::string m = me;
  return "usage: " + m + " [--record FILE] [--speed N]\n"
         "       " + m + " --play FILE [--speed N] [--max-ticks N]\n"
         "       " + m + " --help | --version\n";
}

// The speed range and the default tick limit are spelled out in this text, so they must be changed
// together with kMinSpeed, kMaxSpeed and ProgramOptions.
std::string ProgramHelp(const char* me) {
  return std::string(me) + ": ぽてりん, a game about artificial evolution: feed ten creatures until all of them\n"
         "steer perfectly; the ticks that took are your score.\n\n" +
         ProgramUsage(me) +
         "\n"
         "  --record FILE  write the game to FILE as it goes, as a script for poterin-lab\n"
         "                 (each tick is on disk as it happens; '-': standard output)\n"
         "  --play FILE    watch a recording in the window; Esc, Enter, \"終了\" or closing the\n"
         "                 window stop watching; the board is not written. It plays only a\n"
         "                 player's input: a lab command (shot, entry) is refused, as is a\n"
         "                 file of more than 256 MB or one that is no file on a disk\n"
         "  --max-ticks N  refuse a recording of more than N ticks (default 10000000)\n"
         "  --speed N      run the game's clock N times as fast (0.1 to 100; default 1,\n"
         "                 ten ticks a second)\n"
         "  --help         show this help and exit\n"
         "  --version      show the version and exit\n"
         "\n"
         "The board is \"seiseki.sco\" in the current directory; each entry made on it also\n"
         "keeps the replay of its game as seiseki-replays/COUNT-NAME.txt. Check a recording\n"
         "with: poterin-lab verify FILE, which proves that its inputs, played from its clock,\n"
         "give the clears and entries it notes with this build; not who played them.\n";
}

}  // namespace replay
