// The real-window backend: top-level windows on the desktop through SDL2. Nothing of SDL
// shows here, so the program's entry point is the only code that names it.
#pragma once

#include <memory>
#include <string>

#include "framework/backend/backend.h"

namespace fw {

// Opens the display and returns the backend on it; nullptr with *error set (what the window
// system said) when there is no display to open. The windows are shown at the largest whole
// scale the display suggests at which roomWidth x roomHeight logical pixels (what the
// program's largest window needs) still fit the desktop.
std::unique_ptr<Backend> OpenSdlBackend(int roomWidth, int roomHeight, std::string* error);

// OpenSdlBackend for a program named me: when there is no display, or no Japanese font to
// draw on it, says so on stderr with what to do, and returns nullptr.
std::unique_ptr<Backend> OpenDisplay(const char* me, int roomWidth, int roomHeight);

}  // namespace fw
