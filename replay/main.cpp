// poterin, the game: its command line, then the real window. Recording watches the game
// through the framework's messages; the game itself is the same with or without it.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/application.h"
#include "framework/backend/clock_backend.h"
#include "framework/platform/platform.h"
#include "framework/sdl/sdl_backend.h"
#include "lab/output.h"
#include "lab/play.h"
#include "replay/board_replays.h"
#include "replay/command_line.h"
#include "replay/recorder.h"

#ifndef POTERIN_VERSION
#define POTERIN_VERSION "unknown"
#endif

namespace {

// For tests of the real window: the time of day, which seeds each game, stands still at this
// second (HH:MM:SS) instead of following the wall clock.
constexpr const char* kClockVariable = "POTERIN_CLOCK";

// The main dialog is about 600 x 540; the window takes a larger scale only when this much
// fits the desktop at it.
constexpr int kRoomWidth = 640;
constexpr int kRoomHeight = 600;

int RunGame(const replay::ProgramOptions& options, fw::Backend& display, std::optional<fw::LocalTime> start, const char* me) {
  fw::ClockBackend clock(display, options.speed, start);
  replay::ScriptFile file;
  if (!options.record.empty() && !file.open(options.record)) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", me, options.record.c_str(), std::strerror(errno));
    return 1;
  }
  replay::HandlerReads reads;
  reads.timeOfDay = [&] { return clock.lastLocalTime(); };
  reads.cursor = [&] {
    CPoint p;
    clock.lastCursor(&p.x, &p.y);
    return p;
  };
  // Every entry on the board keeps its game's replay beside the board.
  replay::Recorder recorder(options.record.empty() ? nullptr : &file, reads,
                            [me](int count, const std::string& name, const std::string& script) {
                              replay::KeepReplayOrSay(replay::kReplayFolder, count, name, script, me, stderr);
                            });
  fw::SetBackend(&clock);
  fw::SetMessageObserver([&](CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam, bool handled) {
    recorder.observe(wnd, message, wParam, lParam, handled);
  });
  int status = fw::RunApplication();
  fw::SetMessageObserver(nullptr);
  fw::SetBackend(nullptr);
  recorder.finish();
  if (!file.close()) {
    std::fprintf(stderr, "%s: the recording %s could not be written whole\n", me, options.record.c_str());
    if (status == 0) status = 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Messages name the program as it was started.
  const std::string name = fw::platform::ProgramName();
  const char* me = name.c_str();
  // The arguments as UTF-8 whatever the system gives (on Windows, its ANSI code page).
  std::vector<std::string> args = fw::platform::Arguments(argc, argv);
  std::vector<char*> utf8;
  for (std::string& a : args) utf8.push_back(&a[0]);
  utf8.push_back(nullptr);
  replay::ProgramOptions options;
  std::string error;
  if (!replay::ParseProgramOptions(static_cast<int>(args.size()), utf8.data(), &options, &error)) {
    std::fprintf(stderr, "%s: %s\n%s", me, error.c_str(), replay::ProgramUsage(me).c_str());
    return 2;
  }
  if (options.mode == replay::ProgramOptions::Mode::Help) {
    std::fputs(replay::ProgramHelp(me).c_str(), stdout);
    return 0;
  }
  if (options.mode == replay::ProgramOptions::Mode::Version) {
    std::printf("poterin %s\n", POTERIN_VERSION);
    return 0;
  }
  std::optional<fw::LocalTime> start;
  if (const char* fixed = std::getenv(kClockVariable)) {
    start = fw::ParseTimeOfDay(fixed);
    if (!start) {
      std::fprintf(stderr, "%s: %s wants a time of day HH:MM:SS, not \"%s\"\n", me, kClockVariable, fixed);
      return 2;
    }
  }
  // A recording to watch is read whole and checked before any window opens.
  std::string recording;
  if (options.mode == replay::ProgramOptions::Mode::Play) {
    if (!lab::ReadRecording(options.play, &recording, &error)) {
      std::fprintf(stderr, "%s: %s\n", me, error.c_str());
      return 2;
    }
    if (!lab::CheckPlayable(&recording, options.play, me, options.maxTicks)) return 2;
  }
  std::unique_ptr<fw::Backend> display = fw::OpenDisplay(me, kRoomWidth, kRoomHeight);
  if (!display) return 1;
  // The player is told, since the window looks the same at any speed.
  if (options.speed != 1.0)
    std::fprintf(stderr, "%s: the clock runs at x%g, %g ticks a second\n", me, options.speed, 10 * options.speed);
  if (options.mode == replay::ProgramOptions::Mode::Play) return lab::PlayOnScreen(recording, options.speed, *display, me);
  return RunGame(options, *display, start, me);
}
