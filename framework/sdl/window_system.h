// What the real-window backend does differently on one window system, beside SDL: waiting for
// its events and living with its errors. One implementation a window system, chosen by the
// build (x11_window_system.cpp where Xlib is there, no_window_system.cpp elsewhere).
#pragma once

#include <SDL.h>

namespace fw {

// Takes the window system behind each window the backend makes; on X11 protocol errors about
// these windows, gone meanwhile, no longer end the program.
void AdoptWindowSystem(SDL_Window* window);
// Waits up to timeoutMs (-1: without end) for the window system to have input; false when it
// cannot wait itself and SDL must.
bool WaitForWindowSystem(int timeoutMs);
// Forgets the window system before SDL closes it.
void LeaveWindowSystem();

}  // namespace fw
