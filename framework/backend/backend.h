// The one interface a backend implements: top-level windows that show a framebuffer, input
// events, the time and a wait. Coordinates are logical pixels (the framework's own); a
// backend that scales (SDL on a dense screen) converts at its edge.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/resources.h"

namespace fw {

using WindowId = int;  // 0 is never a window

struct Event {
  enum class Type {
    None,
    MouseMove,    // x, y: window-relative logical pixels
    MouseDown,    // button: 1 left, 2 middle, 3 right
    MouseUp,
    KeyDown,      // key: a VK_* virtual key; shift/ctrl/alt: modifier state
    KeyUp,
    Text,         // text: committed UTF-8 text (typing, IME commit)
    Composition,  // text: IME preedit text (empty when the composition ends)
    Close,        // the window system asks the window to close (close box of the OS, Alt+F4)
    Expose,       // the window must be presented again
    Quit,         // the program is asked to end (signal, session end)
    Wheel,        // x, y: where the cursor is; wheel: steps, positive away from the user
  };
  Type type = Type::None;
  WindowId window = 0;
  int x = 0;
  int y = 0;
  int button = 0;
  unsigned key = 0;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  int wheel = 0;
  std::string text;
  // Mouse events: the cursor on the screen, where the backend knows it apart from the window.
  // x, y are relative to where the window stood when the event arose; if it has moved since
  // (the keyboard moves it during 移動), only this still says where the cursor was.
  bool onScreen = false;
  CPoint screen;
};

// What a window that belongs to another is to the window system.
enum class OwnedRole {
  Dialog,       // a dialog box its owner can live without (modeless)
  ModalDialog,  // the dialog its owner is disabled for until it ends
  PopupMenu,    // a menu that pops up over its owner
};

struct LocalTime {
  int hour = 0;
  int minute = 0;
  int second = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Makes a hidden top-level window of this logical size at this screen position.
  virtual WindowId createWindow(int width, int height, int screenX, int screenY,
                                const std::string& title) = 0;
  virtual void destroyWindow(WindowId id) = 0;
  // Makes id belong to owner, before it is first shown: it stays above owner (and above
  // whatever owner is raised over) and has no taskbar entry of its own.
  virtual void setOwner(WindowId id, WindowId owner, OwnedRole role) = 0;
  // Brings a shown window to the front, with the windows it owns above it, and gives it the
  // keyboard.
  virtual void raiseWindow(WindowId id) = 0;
  // Shows the wait cursor over every window, or the normal one again: the program is busy
  // and answers no input for a while (a save waiting for another program's lock).
  virtual void setWaitCursor(bool on) = 0;
  virtual void showWindow(WindowId id, bool visible) = 0;
  // The window moved (caption drag is done by the backend itself and reported as a move).
  virtual void moveWindow(WindowId id, int screenX, int screenY) = 0;
  virtual void setTitle(WindowId id, const std::string& title) = 0;
  virtual void setIcon(WindowId id, const PixelImage& image) = 0;
  // Marks the caption area (window-relative, logical) that drags the window; buttons in it
  // (close box, icon) are excluded by the framework by passing their rects as holes.
  virtual void setDragArea(WindowId id, int x, int y, int width, int height) = 0;
  // Shows pixels (0x00RRGGBB, width x height, row-major) as the window's content.
  virtual void present(WindowId id, const std::uint32_t* pixels, int width, int height) = 0;
  // Whether presentChanged's rectangles are of use to it: when not, the framework does not
  // note what each drawing reaches (the lab draws a hundred thousand ticks a second).
  virtual bool usesChangedAreas() { return false; }
  // The same, told where the pixels can differ from those of the window's last present: in
  // the count rectangles at changed (none: nowhere). A backend that compares the two need look
  // nowhere else.
  virtual void presentChanged(WindowId id, const std::uint32_t* pixels, int width, int height, const CRect* changed,
                              int count) {
    (void)changed;
    (void)count;
    present(id, pixels, width, height);
  }
  // The least time between two presents of a window, on now()'s clock: a display's frame, since
  // a screen shows no more; 0 presents as soon as anything was drawn.
  virtual std::uint64_t presentInterval() { return 0; }
  // Where the window is on the screen now (it may have been dragged), logical pixels.
  virtual void windowPosition(WindowId id, int* screenX, int* screenY) = 0;
  // The cursor, in logical screen pixels, as it is now.
  virtual void cursorPosition(int* screenX, int* screenY) = 0;
  // Starts or stops text input (typing and IME) for an edit that has the focus.
  virtual void textInput(WindowId id, bool on, int caretX, int caretY) = 0;
  // Takes the next pending event without waiting; false when there is none.
  virtual bool pollEvent(Event* event) = 0;
  // Milliseconds on the backend's clock (monotonic; virtual in the headless backend).
  virtual std::uint64_t now() = 0;
  // Waits until an event is pending or the clock reaches deadline (UINT64_MAX: no deadline).
  virtual void waitUntil(std::uint64_t deadline) = 0;
  // The same clock in microseconds, and a wait on it: a clock that runs a hundred times as
  // fast (ClockBackend) has ten of its milliseconds in each real one. A backend without a
  // finer clock gives its milliseconds and waits to the millisecond after the deadline.
  virtual std::uint64_t nowMicroseconds() { return now() * 1000; }
  virtual void waitUntilMicroseconds(std::uint64_t deadline) {
    waitUntil(deadline == UINT64_MAX ? UINT64_MAX : deadline / 1000 + (deadline % 1000 != 0));
  }
  // How late, on now()'s clock, a periodic timer may be and still be sent once for each
  // period it missed: a real clock's wake-up comes a little late now and then. A timer later
  // than that (a stopped process, a machine waking from sleep) is sent once, as the classic
  // window system sends it. 0: always once.
  virtual std::uint64_t timerCatchUp() { return 0; }
  virtual LocalTime localTime() = 0;
  // The display's work area, logical pixels (to centre dialogs).
  virtual void screenSize(int* width, int* height) = 0;
  // The same with its place on the screen (a panel may take the top or the left).
  virtual CRect workArea() {
    int width = 0;
    int height = 0;
    screenSize(&width, &height);
    return CRect(0, 0, width, height);
  }
};

// The backend of this thread's framework; the framework does not own it.
void SetBackend(Backend* backend);
Backend* CurrentBackend();

}  // namespace fw
