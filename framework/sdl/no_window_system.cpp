// Window systems without anything of their own to add: SDL waits.
#include "framework/sdl/window_system.h"

namespace fw {

void AdoptWindowSystem(SDL_Window*) {}

bool WaitForWindowSystem(int) { return false; }

void LeaveWindowSystem() {}

}  // namespace fw
