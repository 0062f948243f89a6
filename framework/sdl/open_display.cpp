// Opening the display for a program: the real-window backend, once it is sure that Japanese
// text can be drawn on it. The program's own entry point decides what to run there.
#include <cstdio>

#include "framework/application.h"
#include "framework/raster.h"
#include "framework/sdl/sdl_backend.h"

namespace fw {

std::unique_ptr<Backend> OpenDisplay(const char* me) {
  std::string error;
  std::unique_ptr<Backend> backend = OpenSdlBackend(&error);
  if (!backend) {
    std::fprintf(stderr,
                 "%s: no display found (%s).\n"
                 "Start it from a desktop session, or set DISPLAY to an X server.\n",
                 me, error.c_str());
    if (!NoDisplayHint().empty()) std::fprintf(stderr, "%s\n", NoDisplayHint().c_str());
    return nullptr;
  }
  std::string hint;
  if (!Font::JapaneseFontAvailable(&hint)) {
    std::fprintf(stderr, "%s: no Japanese font found. %s\n", me, hint.c_str());
    return nullptr;
  }
  return backend;
}

}  // namespace fw
