// Window systems without anything of their own to add: SDL waits.
#include "framework/sdl/window_system.h"

namespace fw {

void AdoptWindowSystem(SDL_Window*) {}

WindowSystemWait WaitForWindowSystem(long long) { return WindowSystemWait::Unable; }

void LeaveWindowSystem() {}

bool LeftButtonHeld() { return true; }

// SDL's own, where the window system has it.
void MarkOwned(SDL_Window* window, SDL_Window* owner, OwnedRole) { SDL_SetWindowModalFor(window, owner); }

// No shared images: SDL's window surface serves.
struct SharedImage {};
SharedImage* OpenSharedImage(SDL_Window*, int, int) { return nullptr; }
std::uint32_t* SharedImagePixels(SharedImage*, int*) { return nullptr; }
void ShowSharedImage(SharedImage*, const SDL_Rect*, int) {}
void CloseSharedImage(SharedImage*) {}

}  // namespace fw
