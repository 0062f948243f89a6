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
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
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

// Set while a shared image is being attached: any error then is its refusal.
bool attachRefused = false;
int OnAttachError(Display*, XErrorEvent*) {
  attachRefused = true;
  return 0;
}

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

// ---- shared images -----------------------------------------------------------------------

struct SharedImage {
  ::Window window = 0;
  GC gc = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo segment{};
};

namespace {

void FreeImage(SharedImage* s) {
  if (s->image) {
    s->image->data = nullptr;  // the segment's, not Xlib's to free
    XDestroyImage(s->image);
  }
  if (s->segment.shmaddr && s->segment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(s->segment.shmaddr);
  delete s;
}

}  // namespace

SharedImage* OpenSharedImage(SDL_Window* window, int width, int height) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!display || !window || width <= 0 || height <= 0 || !SDL_GetWindowWMInfo(window, &info) ||
      info.subsystem != SDL_SYSWM_X11 || info.info.x11.display != display || !XShmQueryExtension(display)) {
    return nullptr;
  }
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, info.info.x11.window, &attributes) || !attributes.visual ||
      attributes.visual->red_mask != 0xFF0000 || attributes.visual->green_mask != 0xFF00 ||
      attributes.visual->blue_mask != 0xFF) {
    return nullptr;
  }
  auto* s = new SharedImage;
  s->window = info.info.x11.window;
  s->image = XShmCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, nullptr,
                             &s->segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
  // The framework's pixels as they are: 32 bits, the low byte blue, in this machine's order.
  const int one = 1;
  const int order = *reinterpret_cast<const char*>(&one) ? LSBFirst : MSBFirst;
  if (!s->image || s->image->bits_per_pixel != 32 || s->image->byte_order != order ||
      s->image->bytes_per_line % 4 != 0) {
    FreeImage(s);
    return nullptr;
  }
  s->segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(s->image->bytes_per_line) * height, IPC_CREAT | 0600);
  if (s->segment.shmid < 0) {
    FreeImage(s);
    return nullptr;
  }
  s->segment.shmaddr = static_cast<char*>(shmat(s->segment.shmid, nullptr, 0));
  s->segment.readOnly = True;
  bool attached = false;
  if (s->segment.shmaddr != reinterpret_cast<char*>(-1)) {
    // A server on another machine, or one that may not see our memory, refuses the segment.
    attachRefused = false;
    XSync(display, False);
    XErrorHandler previous = XSetErrorHandler(OnAttachError);
    XShmAttach(display, &s->segment);
    XSync(display, False);
    XSetErrorHandler(previous);
    attached = !attachRefused;
  }
  // Gone once both sides let go of it, whatever becomes of either.
  shmctl(s->segment.shmid, IPC_RMID, nullptr);
  if (!attached) {
    FreeImage(s);
    return nullptr;
  }
  s->image->data = s->segment.shmaddr;
  XGCValues values;
  values.graphics_exposures = False;
  s->gc = XCreateGC(display, s->window, GCGraphicsExposures, &values);
  return s;
}

std::uint32_t* SharedImagePixels(SharedImage* s, int* stride) {
  *stride = s->image->bytes_per_line / 4;
  return reinterpret_cast<std::uint32_t*>(s->segment.shmaddr);
}

// No request asks for the event that says the server has read the pixels: waiting for it woke
// the game a second time each display frame, for nothing but the event. The pixels are written
// again a frame later, long after the server has read them; a server stalled longer than that
// reads some of the next frame's pixels early, and the next show sends those rectangles again,
// so the screen still ends on what was presented last.
void ShowSharedImage(SharedImage* s, const SDL_Rect* rects, int count) {
  if (!display || count <= 0) return;
  for (int i = 0; i < count; ++i) {
    const SDL_Rect& r = rects[i];
    XShmPutImage(display, s->window, s->gc, s->image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
                 static_cast<unsigned>(r.h), False);
  }
  XFlush(display);
}

void CloseSharedImage(SharedImage* s) {
  if (!s) return;
  if (display) {
    XFreeGC(display, s->gc);
    XShmDetach(display, &s->segment);
    XSync(display, False);
  }
  FreeImage(s);
}

}  // namespace fw
