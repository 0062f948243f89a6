// X11 beside SDL. Waiting: SDL's own wait sends a wake-up message to the newest SDL window
// through a second connection of its own whenever an event arrives meanwhile. That newest
// window is mostly a popup or a dialog about to go; when the server runs our destroying of it
// before that message, the message fails with BadWindow, and Xlib's default handler of errors
// ends the process. So on X11 the backend waits on the connection itself and SDL never sends
// one. Errors: whatever else a window that vanishes can cause is no reason to end the game, so
// an X error about one of our windows is ignored and any other is reported and ignored.
#include <X11/Xlib.h>
#include <poll.h>

#include <SDL_syswm.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>

#include "framework/sdl/window_system.h"

namespace fw {
namespace {

Display* display = nullptr;  // the connection SDL makes our windows on
// The X windows of our latest windows: an error about one of them comes within moments of
// its end, so a short memory is enough.
std::array<XID, 64> ours{};
std::size_t next = 0;

bool OurWindow(XID id) { return id != 0 && std::find(ours.begin(), ours.end(), id) != ours.end(); }

int OnError(Display* from, XErrorEvent* e) {
  if (e->error_code == BadWindow && OurWindow(e->resourceid)) return 0;
  char text[160] = "";
  XGetErrorText(from, e->error_code, text, sizeof text);
  std::fprintf(stderr, "%s: X error ignored: %s (request %d.%d, resource 0x%lx)\n", program_invocation_short_name,
               text, e->request_code, e->minor_code, e->resourceid);
  return 0;
}

}  // namespace

void AdoptWindowSystem(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  ours[next++ % ours.size()] = info.info.x11.window;
  if (display) return;
  display = info.info.x11.display;
  // In place of SDL's, which only puts back a changed video mode and then ends the program.
  XSetErrorHandler(OnError);
}

void LeaveWindowSystem() {
  display = nullptr;
  ours.fill(0);
}

bool WaitForWindowSystem(int timeoutMs) {
  if (!display) return false;
  // Events Xlib has read already (a present reads what comes with its reply) need no wait.
  if (XPending(display) > 0) return true;
  pollfd fd{ConnectionNumber(display), POLLIN, 0};
  // A signal ends the wait early (EINTR); SDL turns it into a quit event at the next poll.
  poll(&fd, 1, timeoutMs);
  return true;
}

}  // namespace fw
