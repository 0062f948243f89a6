// A backend in front of another that changes only its clock: time can run N times as fast,
// and the local time of day can stand still at a chosen second (for tests: every game then
// starts from the same seed). It also
// remembers the last local time and cursor position it handed out, so that whoever watches the
// framework can tell what a handler read (a handler reads both straight from the backend).
#pragma once

#include <cstdint>
#include <optional>

#include "framework/backend/backend.h"

namespace fw {

class ClockBackend : public Backend {
 public:
  // speed > 0; without fixedTime the local time is the inner backend's.
  ClockBackend(Backend& inner, double speed, std::optional<LocalTime> fixedTime);

  // From now on the clock runs speed times as fast, going on from where it stands; 0 holds it
  // still (timers wait, input still comes). Whoever waits in waitUntil must be woken to see it.
  void setSpeed(double speed);
  double speed() const { return m_speed; }
  // Holds the clock at `at` (a reading no later than now): a hold asked for inside a handler
  // stands where the handler began, so that no timer that fell due since then fires.
  void holdAt(std::uint64_t at);

  LocalTime lastLocalTime() const { return m_lastTime; }
  void lastCursor(int* screenX, int* screenY) const {
    *screenX = m_lastCursorX;
    *screenY = m_lastCursorY;
  }

  WindowId createWindow(int width, int height, int screenX, int screenY, const std::string& title) override {
    return m_inner.createWindow(width, height, screenX, screenY, title);
  }
  void destroyWindow(WindowId id) override { m_inner.destroyWindow(id); }
  void setOwner(WindowId id, WindowId owner, OwnedRole role) override { m_inner.setOwner(id, owner, role); }
  void raiseWindow(WindowId id) override { m_inner.raiseWindow(id); }
  void setWaitCursor(bool on) override { m_inner.setWaitCursor(on); }
  void showWindow(WindowId id, bool visible) override { m_inner.showWindow(id, visible); }
  void moveWindow(WindowId id, int screenX, int screenY) override { m_inner.moveWindow(id, screenX, screenY); }
  void setTitle(WindowId id, const std::string& title) override { m_inner.setTitle(id, title); }
  void setIcon(WindowId id, const PixelImage& image) override { m_inner.setIcon(id, image); }
  void setDragArea(WindowId id, int x, int y, int width, int height) override {
    m_inner.setDragArea(id, x, y, width, height);
  }
  void present(WindowId id, const std::uint32_t* pixels, int width, int height) override {
    m_inner.present(id, pixels, width, height);
  }
  bool usesChangedAreas() override { return m_inner.usesChangedAreas(); }
  void presentChanged(WindowId id, const std::uint32_t* pixels, int width, int height, const CRect* changed,
                      int count) override {
    m_inner.presentChanged(id, pixels, width, height, changed, count);
  }
  // A display frame is as long as ever in real time, so the longer on a clock that runs faster.
  std::uint64_t presentInterval() override {
    return static_cast<std::uint64_t>(static_cast<double>(m_inner.presentInterval()) * m_speed + 0.5);
  }
  void windowPosition(WindowId id, int* screenX, int* screenY) override { m_inner.windowPosition(id, screenX, screenY); }
  void cursorPosition(int* screenX, int* screenY) override;
  void textInput(WindowId id, bool on, int caretX, int caretY) override { m_inner.textInput(id, on, caretX, caretY); }
  bool pollEvent(Event* event) override { return m_inner.pollEvent(event); }
  std::uint64_t now() override;
  void waitUntil(std::uint64_t deadline) override;
  // A real delay is as long at every speed, so the more of this clock.
  std::uint64_t timerCatchUp() override {
    return static_cast<std::uint64_t>(static_cast<double>(m_inner.timerCatchUp()) * m_speed);
  }
  LocalTime localTime() override;
  void screenSize(int* width, int* height) override { m_inner.screenSize(width, height); }

 private:
  Backend& m_inner;
  double m_speed;
  std::optional<LocalTime> m_fixedTime;
  std::uint64_t m_innerStart;  // the inner clock's reading when the speed was last set, in µs
  std::uint64_t m_start;       // this clock's reading then
  LocalTime m_lastTime;
  int m_lastCursorX = 0;
  int m_lastCursorY = 0;
};

// "HH:MM:SS" as a time of day; nullopt unless it is exactly that, within 00:00:00..23:59:59.
std::optional<LocalTime> ParseTimeOfDay(const char* text);

}  // namespace fw
