// The program's entry point: the application object is a static global of the program,
// reached through AfxGetApp(); this opens the display, checks that Japanese text can be
// drawn, and runs the application on the real-window backend.
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "framework/application.h"
#include "framework/platform/platform.h"
#include "framework/raster.h"
#include "framework/sdl/sdl_backend.h"

int main() {
  // Messages name the program as it was started.
  const std::string name = fw::platform::ProgramName();
  const char* me = name.c_str();
  std::string error;
  std::unique_ptr<fw::Backend> backend = fw::OpenSdlBackend(&error);
  if (!backend) {
    std::fprintf(stderr,
                 "%s: no display found (%s).\n"
                 "Start it from a desktop session, or set DISPLAY to an X server.\n",
                 me, error.c_str());
    if (!fw::NoDisplayHint().empty()) std::fprintf(stderr, "%s\n", fw::NoDisplayHint().c_str());
    return 1;
  }
  std::string hint;
  if (!fw::Font::JapaneseFontAvailable(&hint)) {
    std::fprintf(stderr, "%s: no Japanese font found. %s\n", me, hint.c_str());
    return 1;
  }
  fw::SetBackend(backend.get());
  int status = fw::RunApplication();
  fw::SetBackend(nullptr);
  return status;
}
