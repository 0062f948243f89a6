// Opening the display for a program: the real-window backend, once it is sure that Japanese
// text can be drawn on it. The program's own entry point decides what to run there.
#include <cstdio>

#include "framework/application.h"
#include "framework/draw/raster.h"
#include "framework/platform/platform.h"
#include "framework/sdl/sdl_backend.h"

namespace fw {

std::unique_ptr<Backend> OpenDisplay(const char* me, int roomWidth, int roomHeight) {
  std::string error;
  std::unique_ptr<Backend> backend = OpenSdlBackend(roomWidth, roomHeight, &error);
  // A windowed program may have no console: the platform shows these where one sees them.
  if (!backend) {
    std::string text = std::string(me) + ": no display found (" + error + ").\n" +
                       "Start it from a desktop session, or set DISPLAY to an X server.\n";
    if (!NoDisplayHint().empty()) text += NoDisplayHint() + "\n";
    platform::ReportStartupFailure(text);
    return nullptr;
  }
  std::string hint;
  if (!Font::JapaneseFontAvailable(&hint)) {
    platform::ReportStartupFailure(std::string(me) + ": no Japanese font found. " + hint + "\n");
    return nullptr;
  }
  return backend;
}

}  // namespace fw
