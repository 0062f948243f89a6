// X11 beside SDL. Waiting: SDL's own wait sends a wake-up message to the newest SDL window
// through a second connection of its own whenever an event arrives meanwhile. That newest
// window is mostly a popup or a dialog about to go; when the server runs our destroying of it
// before that message, the message fails with BadWindow, and Xlib's default handler of errors
// ends the process. So on X11 the backend waits on the connection itself and SDL never sends
// one. Errors: whatever else a window that vanishes can cause is no reason to end the game, so
// an X error about one of our windows is ignored and any other is reported and ignored.
// Owned windows: transient for their owner, of the dialog type, kept off the taskbar and the pager, the modal ones in the modal state, so that a
// window manager keeps them above their owner and brings the modal one forward.
// (Before Xlib, whose macros, None among them, would change the framework's names.)
#include "framework/backend/backend.h"
#include "framework/sdl/window_system.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <time.h>

#include <SDL_syswm.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <vector>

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

bool LeftButtonHeld() {
  if (!display) return true;
  ::Window root = 0;
  ::Window child = 0;
  int rootX = 0;
  int rootY = 0;
  int x = 0;
  int y = 0;
  unsigned mask = 0;
  if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask)) return true;
  return (mask & Button1Mask) != 0;
}

void LeaveWindowSystem() {
  display = nullptr;
  ours.fill(0);
}

void MarkOwned(SDL_Window* window, SDL_Window* owner, OwnedRole role) {
  SDL_SysWMinfo info;
  SDL_SysWMinfo ownerInfo;
  SDL_VERSION(&info.version);
  SDL_VERSION(&ownerInfo.version);
  if (!window || !owner || !SDL_GetWindowWMInfo(window, &info) || !SDL_GetWindowWMInfo(owner, &ownerInfo) ||
      info.subsystem != SDL_SYSWM_X11 || ownerInfo.subsystem != SDL_SYSWM_X11) {
    return;
  }
  Display* d = info.info.x11.display;
  const ::Window xw = info.info.x11.window;
  XSetTransientForHint(d, xw, ownerInfo.info.x11.window);
  const Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  XChangeProperty(d, xw, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&type), 1);
  // Before the window is mapped its state is a property the window manager reads at the map;
  // whatever SDL put there stays.
  const Atom stateAtom = XInternAtom(d, "_NET_WM_STATE", False);
  std::vector<Atom> state;
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, xw, stateAtom, 0, 64, False, XA_ATOM, &actualType, &format, &count, &after, &data) ==
          Success &&
      data) {
    if (actualType == XA_ATOM && format == 32) {
      const Atom* atoms = reinterpret_cast<const Atom*>(data);
      state.assign(atoms, atoms + count);
    }
    XFree(data);
  }
  std::vector<const char*> wanted{"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"};
  if (role == OwnedRole::ModalDialog) wanted.push_back("_NET_WM_STATE_MODAL");
  for (const char* name : wanted) {
    const Atom a = XInternAtom(d, name, False);
    if (std::find(state.begin(), state.end(), a) == state.end()) state.push_back(a);
  }
  XChangeProperty(d, xw, stateAtom, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(state.data()),
                  static_cast<int>(state.size()));
}

WindowSystemWait WaitForWindowSystem(long long timeoutUs) {
  if (!display) return WindowSystemWait::Unable;
  // Events Xlib has read already (a present reads what comes with its reply) need no wait.
  if (XPending(display) > 0) return WindowSystemWait::Input;
  pollfd fd{ConnectionNumber(display), POLLIN, 0};
  // To the microsecond: a deadline a millisecond off is a whole tick at x100. A signal ends
  // the wait early (EINTR); SDL turns it into a quit event at the next poll.
  timespec timeout{static_cast<time_t>(timeoutUs / 1000000), static_cast<long>(timeoutUs % 1000000 * 1000)};
  const int ready = ppoll(&fd, 1, timeoutUs < 0 ? nullptr : &timeout, nullptr);
  return ready == 0 ? WindowSystemWait::TimedOut : WindowSystemWait::Input;
}

}  // namespace fw
