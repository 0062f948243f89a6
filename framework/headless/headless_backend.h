// The headless backend: the framework's windows with no display. Its clock is virtual and
// jumps straight to the next due timer (never past a limit a driver sets), its events come
// from a script (pushEvent), and what the windows show stays readable pixel by pixel. Windows
// stack as on a desktop: a window shown or raised comes to the front with the windows it owns
// above it, so no window ever covers one it owns. Like
// the real window system it drags a window by its caption itself. When the framework would
// wait with nothing able to happen (no event, no timer, the clock at its limit) it first asks
// the driver, then ends the innermost modal window harmlessly: Esc, then a close request,
// then a quit request. There is no wall clock anywhere.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/backend/backend.h"

namespace fw::headless {

class HeadlessBackend : public Backend {
 public:
  struct WindowState {
    int width = 0;
    int height = 0;
    int x = 0;  // screen position
    int y = 0;
    bool visible = false;
    std::string title;
    PixelImage icon;
    CRect dragArea;         // window coordinates
    int presents = 0;       // how often the framework presented it
    std::vector<CRect> changed;  // where the last present said its pixels could differ
    bool textInput = false;
    CPoint caret;           // window coordinates, while text input is on
    std::uint64_t shownOrder = 0;
    WindowId owner = 0;     // the window it belongs to, kept below it; 0: none
    OwnedRole role = OwnedRole::Dialog;
    // The headless screen shows the framework's own framebuffer: a present records where its
    // pixels are, without copying them (the lab presents thousands of frames a second).
    const std::uint32_t* pixels = nullptr;
  };
  // Called when the framework would wait: deadline is when the next timer is due (UINT64_MAX
  // for none). It may push events, move the clock or its limit, or do nothing.
  using Driver = std::function<void(std::uint64_t deadline)>;

  explicit HeadlessBackend(int screenWidth = 1024, int screenHeight = 768);

  // ---- the script -----------------------------------------------------------------------------
  void pushEvent(const Event& event);
  // A key pressed and released, and committed text, in the window in front.
  void pushKey(UINT vk);
  void pushText(const std::string& utf8);
  bool hasPendingEvents() const { return !m_events.empty(); }
  // Moves the cursor (screen coordinates) without telling the framework.
  void setCursor(int screenX, int screenY);
  // The local time of day at the current virtual time; it advances with the clock.
  void setLocalTime(int hour, int minute, int second);
  void setDriver(Driver driver) { m_driver = std::move(driver); }
  // The clock never passes the limit (UINT64_MAX: none).
  void setTimeLimit(std::uint64_t limit) { m_limit = limit; }
  std::uint64_t timeLimit() const { return m_limit; }
  // Moves the clock on by ms at once (not past the limit); timers fall due, nothing runs.
  void advanceClock(std::uint64_t ms);

  // ---- what is on the screen --------------------------------------------------------------
  const WindowState* window(WindowId id) const;
  std::vector<WindowId> windows() const;  // in the order they were last shown, front last
  // The front-most visible window whose rectangle holds the screen point; 0 for none.
  WindowId windowAt(int screenX, int screenY) const;
  WindowId frontWindow() const;
  // What the window shows: its presented pixels as they are now (empty before a present).
  PixelImage frame(WindowId id) const;
  // How often the fallback had to end a modal loop that had nothing left to wait for.
  int fallbackEnds() const { return m_fallbackEnds; }
  // The least time between two presents of a window, as a real display's frame (0, the
  // default: every change is presented at once).
  void setPresentInterval(std::uint64_t ms) { m_presentInterval = ms; }
  // How late a timer may be and still be sent for each period it missed, as a real clock's
  // backend allows (0, the default: once, however many it missed).
  void setTimerCatchUp(std::uint64_t ms) { m_timerCatchUp = ms; }
  // Whether presents say where they changed, as a backend that compares frames has them
  // (false, the default: the framework notes nothing and each present names the whole window).
  void setUsesChangedAreas(bool on) { m_usesChangedAreas = on; }

  // ---- Backend --------------------------------------------------------------------------------
  WindowId createWindow(int width, int height, int screenX, int screenY, const std::string& title) override;
  void destroyWindow(WindowId id) override;
  void setOwner(WindowId id, WindowId owner, OwnedRole role) override;
  void raiseWindow(WindowId id) override;
  void setWaitCursor(bool on) override { m_waitCursor = on; }
  // Whether the wait cursor shows now (read from any thread: a test watches a wait with it).
  bool waitCursor() const { return m_waitCursor; }
  void showWindow(WindowId id, bool visible) override;
  void moveWindow(WindowId id, int screenX, int screenY) override;
  void setTitle(WindowId id, const std::string& title) override;
  void setIcon(WindowId id, const PixelImage& image) override;
  void setDragArea(WindowId id, int x, int y, int width, int height) override;
  void present(WindowId id, const std::uint32_t* pixels, int width, int height) override;
  void presentChanged(WindowId id, const std::uint32_t* pixels, int width, int height, const CRect* changed,
                      int count) override;
  void windowPosition(WindowId id, int* screenX, int* screenY) override;
  void cursorPosition(int* screenX, int* screenY) override;
  void textInput(WindowId id, bool on, int caretX, int caretY) override;
  bool pollEvent(Event* event) override;
  std::uint64_t presentInterval() override { return m_presentInterval; }
  std::uint64_t timerCatchUp() override { return m_timerCatchUp; }
  bool usesChangedAreas() override { return m_usesChangedAreas; }
  std::uint64_t now() override { return m_clock; }
  void waitUntil(std::uint64_t deadline) override;
  LocalTime localTime() override;
  void screenSize(int* width, int* height) override;

 private:
  bool dragConsumes(const Event& e);
  void toFront(WindowId id);
  void endStuckLoop();

  std::map<WindowId, WindowState> m_windows;
  WindowId m_nextId = 1;
  std::uint64_t m_shownCounter = 0;
  std::deque<Event> m_events;
  std::uint64_t m_clock = 0;
  std::uint64_t m_limit = UINT64_MAX;
  std::uint64_t m_presentInterval = 0;
  std::uint64_t m_timerCatchUp = 0;
  bool m_usesChangedAreas = false;
  int m_dayBase = 0;                 // seconds since midnight at m_dayClock
  std::uint64_t m_dayClock = 0;
  int m_cursorX = 0;
  int m_cursorY = 0;
  int m_screenWidth;
  int m_screenHeight;
  Driver m_driver;
  int m_stuck = 0;
  std::uint64_t m_polled = 0;  // events handed to the framework so far
  int m_fallbackEnds = 0;
  WindowId m_dragging = 0;
  std::atomic<bool> m_waitCursor{false};
  CPoint m_dragGrab;
};

}  // namespace fw::headless
