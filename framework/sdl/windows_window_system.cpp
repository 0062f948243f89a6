// Windows beside SDL. Waiting: SDL's own timed wait is a SetTimer, which never fires sooner
// than 10 ms and then only at the system's timer period (15.6 ms unless someone raised it), so
// a game running at --speed 20 would stop near 64 ticks a second. The backend waits for the
// message queue itself, against a high-resolution waitable timer, or where the system has none
// (before Windows 10 1803) with the timer period raised to 1 ms for that one short wait.
// Owned windows: an owned window of Windows, which the system keeps above its owner and shows
// no taskbar button for.
#include <windows.h>

#include <SDL_syswm.h>
#include <timeapi.h>

#include <algorithm>

#include "framework/sdl/window_system.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace fw {
namespace {

// Waits shorter than this are too short for the default timer period.
constexpr int kCoarseMs = 16;

HANDLE fineTimer = nullptr;
bool fineTimerTried = false;

HANDLE FineTimer() {
  if (!fineTimerTried) {
    fineTimerTried = true;
    fineTimer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
  }
  return fineTimer;
}

HWND Handle(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WINDOWS) return nullptr;
  return info.info.win.window;
}

}  // namespace

void AdoptWindowSystem(SDL_Window*) {}

// Windows asks the hit test on every move, not only at a press, and judges the press itself.
bool LeftButtonHeld() { return true; }

void LeaveWindowSystem() {
  if (fineTimer) CloseHandle(fineTimer);
  fineTimer = nullptr;
  fineTimerTried = false;
}

void MarkOwned(SDL_Window* window, SDL_Window* owner, OwnedRole) {
  HWND w = Handle(window);
  HWND o = Handle(owner);
  // The owner of a top-level window is what GWLP_HWNDPARENT sets, whatever its name says.
  if (w && o) SetWindowLongPtrW(w, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(o));
}

WindowSystemWait WaitForWindowSystem(long long timeoutUs) {
  // Messages already seen by a peek count as input too: SDL has just peeked at them all.
  constexpr DWORD kWake = QS_ALLINPUT;
  constexpr DWORD kFlags = MWMO_INPUTAVAILABLE;
  if (timeoutUs < 0) {
    MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, kWake, kFlags);
    return WindowSystemWait::Input;
  }
  if (timeoutUs == 0) return WindowSystemWait::Input;
  if (HANDLE timer = FineTimer()) {
    LARGE_INTEGER due;
    due.QuadPart = -static_cast<LONGLONG>(timeoutUs) * 10;  // relative, in 100 ns
    if (SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
      const DWORD woke = MsgWaitForMultipleObjectsEx(1, &timer, INFINITE, kWake, kFlags);
      CancelWaitableTimer(timer);
      return woke == WAIT_OBJECT_0 ? WindowSystemWait::TimedOut : WindowSystemWait::Input;
    }
  }
  // Whole milliseconds, rounded up, so that the deadline has passed.
  const long long timeoutMs = std::min<long long>((timeoutUs + 999) / 1000, INFINITE - 1);
  const bool fine = timeoutMs < kCoarseMs && timeBeginPeriod(1) == TIMERR_NOERROR;
  const DWORD woke = MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(timeoutMs), kWake, kFlags);
  if (fine) timeEndPeriod(1);
  return woke == WAIT_TIMEOUT ? WindowSystemWait::TimedOut : WindowSystemWait::Input;
}

// No shared images: SDL's window surface serves.
struct SharedImage {};
SharedImage* OpenSharedImage(SDL_Window*, int, int) { return nullptr; }
std::uint32_t* SharedImagePixels(SharedImage*, int*) { return nullptr; }
void ShowSharedImage(SharedImage*, const SDL_Rect*, int) {}
void CloseSharedImage(SharedImage*) {}

}  // namespace fw
