// The program's entry point: the application object is a static global of the program,
// reached through AfxGetApp(); this opens the display, checks that Japanese text can be
// drawn, and runs the application on the real-window backend.
#include <cstdio>
#include <memory>
#include <string>

#include "framework/application.h"
#include "framework/raster.h"
#include "framework/sdl/sdl_backend.h"

int main() {
  std::string error;
  std::unique_ptr<fw::Backend> backend = fw::OpenSdlBackend(&error);
  if (!backend) {
    std::fprintf(stderr,
                 "poterin: no display found (%s).\n"
                 "Start it from a desktop session, or set DISPLAY to an X server.\n"
                 "Without a display, the headless lab plays the game: poterin-lab run SCRIPT\n",
                 error.c_str());
    return 1;
  }
  std::string hint;
  if (!fw::Font::JapaneseFontAvailable(&hint)) {
    std::fprintf(stderr, "poterin: no Japanese font found. %s\n", hint.c_str());
    return 1;
  }
  fw::SetBackend(backend.get());
  int status = fw::RunApplication();
  fw::SetBackend(nullptr);
  return status;
}
