// What the real-window backend does differently on one window system, beside SDL: waiting for
// its events and living with its errors. One implementation a window system, chosen by the
// build (x11_window_system.cpp where Xlib is there, windows_window_system.cpp on Windows,
// no_window_system.cpp elsewhere).
#pragma once

#include <SDL.h>

#include <cstdint>

namespace fw {

// backend.h has it; declared alone here for the files that also include a system's headers
// with names of their own (windows.h's DWORD, HWND...).
enum class OwnedRole;

// Takes the window system behind each window the backend makes; on X11 protocol errors about
// these windows, gone meanwhile, no longer end the program.
void AdoptWindowSystem(SDL_Window* window);
// Waits up to timeoutUs microseconds (-1: without end) for the window system to have input.
enum class WindowSystemWait {
  Unable,    // it cannot wait itself: SDL must
  TimedOut,  // the time ran out and the window system sent nothing meanwhile
  Input,     // it has input, or the wait ended early for another reason
};
WindowSystemWait WaitForWindowSystem(long long timeoutUs);
// Whether the left button is held now, as the window system has it (true where it cannot
// say): a press that comes in after its release starts no drag of the caption.
bool LeftButtonHeld();
// Forgets the window system before SDL closes it.
void LeaveWindowSystem();

// A window's pixels in memory the window system reads them from itself (X11's shared
// memory), where it has such: a present hands it rectangles to show and goes on, where SDL's
// window surface waits for the server to have read them (a round trip a present).
struct SharedImage;
// width x height pixels for window; nullptr where the window system cannot (nor on another
// server, another pixel format, or without the extension): SDL's surface serves instead.
SharedImage* OpenSharedImage(SDL_Window* window, int width, int height);
// Its pixels, 0x00RRGGBB, *stride of them a row, to write into.
std::uint32_t* SharedImagePixels(SharedImage* image, int* stride);
// Has the server show those rectangles of the pixels.
void ShowSharedImage(SharedImage* image, const SDL_Rect* rects, int count);
void CloseSharedImage(SharedImage* image);
// Tells the window system that window belongs to owner in this role (Backend::setOwner).
// Called before every show of a hidden window, since a window manager forgets the state of a
// window that is withdrawn.
void MarkOwned(SDL_Window* window, SDL_Window* owner, OwnedRole role);

}  // namespace fw
