// The headless backend, in the order every backend reads: state, windows, present, events,
// time. See headless_backend.h for what it cannot do and what it does instead.
#include "framework/headless/headless_backend.h"

#include <algorithm>

#include "framework/wintypes.h"

namespace fw::headless {

// Simulates a desktop in memory: a map of windows stacked by a rising number, a queue of scripted
// events and a virtual clock. pollEvent hands out queued events, except those that dragConsumes
// turns into window movement. The framework calls waitUntil when it has nothing to do; that asks
// the driver, jumps the clock or, when neither helps, queues an event meant to end the waiting
// loop, which the next pollEvent delivers. Presented pixels are only pointed to, so a caller's
// buffer must stay valid until the next present or until the window is destroyed.
HeadlessBackend::HeadlessBackend(int screenWidth, int screenHeight)
    : m_screenWidth(screenWidth), m_screenHeight(screenHeight) {}

// ---- windows ------------------------------------------------------------------------------------

WindowId HeadlessBackend::createWindow(int width, int height, int screenX, int screenY, const std::string& title) {
  const WindowId id = m_nextId++;
  // Ids start at 1, which leaves 0 free to mean no window. The new record is hidden until
  // showWindow.
  WindowState& w = m_windows[id];
  w.width = width;
  w.height = height;
  w.x = screenX;
  w.y = screenY;
  w.title = title;
  return id;
}

void HeadlessBackend::destroyWindow(WindowId id) {
  m_windows.erase(id);
  for (auto& [other, w] : m_windows) {
    if (w.owner == id) w.owner = 0;
  }
  m_stuck = 0;  // a window went away: whatever waited made progress
  if (m_dragging == id) m_dragging = 0;
}

void HeadlessBackend::setOwner(WindowId id, WindowId owner, OwnedRole role) {
  auto it = m_windows.find(id);
  if (it == m_windows.end()) return;
  // An owner that belongs to id, however far up, would stack above and below it at once.
  for (WindowId up = owner; up != 0; up = m_windows.count(up) ? m_windows.at(up).owner : 0) {
    // A refused call keeps the old owner and role. If 1 owns 2 and 2 owns 3, making 3 the owner of
    // 1 walks 3, 2, 1 and stops here; such a ring would make toFront recurse without end.
    if (up == id) return;
  }
  it->second.owner = m_windows.count(owner) ? owner : 0;
  it->second.role = role;
}

// id to the front, then what it owns over it, each in the order they were stacked.
void HeadlessBackend::toFront(WindowId id) {
  m_windows.at(id).shownOrder = ++m_shownCounter;
  // The owned windows are collected before any is restacked, so their old order survives the
  // renumbering. If 1 owns 2 and 3, with orders 5, 6 and 7 and the counter at 7, they become 8, 9
  // and 10.
  std::vector<WindowId> owned;
  for (const WindowId other : windows()) {
    if (m_windows.at(other).owner == id) owned.push_back(other);
  }
  for (const WindowId other : owned) toFront(other);
}

void HeadlessBackend::showWindow(WindowId id, bool visible) {
  auto it = m_windows.find(id);
  if (it == m_windows.end()) return;
  it->second.visible = visible;
  if (visible) toFront(id);
}

void HeadlessBackend::raiseWindow(WindowId id) {
  auto it = m_windows.find(id);
  if (it != m_windows.end() && it->second.visible) toFront(id);
}

void HeadlessBackend::moveWindow(WindowId id, int screenX, int screenY) {
  auto it = m_windows.find(id);
  if (it == m_windows.end()) return;
  it->second.x = screenX;
  it->second.y = screenY;
}

void HeadlessBackend::setTitle(WindowId id, const std::string& title) {
  if (auto it = m_windows.find(id); it != m_windows.end()) it->second.title = title;
}

void HeadlessBackend::setIcon(WindowId id, const PixelImage& image) {
  if (auto it = m_windows.find(id); it != m_windows.end()) it->second.icon = image;
}

void HeadlessBackend::setDragArea(WindowId id, int x, int y, int width, int height) {
  if (auto it = m_windows.find(id); it != m_windows.end()) it->second.dragArea = CRect(x, y, x + width, y + height);
}

void HeadlessBackend::windowPosition(WindowId id, int* screenX, int* screenY) {
  auto it = m_windows.find(id);
  // The outputs stay untouched for an unknown id, so a caller must set them beforehand.
  if (it == m_windows.end()) return;
  *screenX = it->second.x;
  *screenY = it->second.y;
}

void HeadlessBackend::screenSize(int* width, int* height) {
  *width = m_screenWidth;
  *height = m_screenHeight;
}

const HeadlessBackend::WindowState* HeadlessBackend::window(WindowId id) const {
  auto it = m_windows.find(id);
  // Points into the map: the pointer holds while other windows come and go, but not after this one
  // is destroyed.
  return it == m_windows.end() ? nullptr : &it->second;
}

std::vector<WindowId> HeadlessBackend::windows() const {
  std::vector<WindowId> ids;
  for (const auto& [id, w] : m_windows) ids.push_back(id);
  // Hidden windows are included. Those not shown yet all have order 0 and so come first, by id.
  std::stable_sort(ids.begin(), ids.end(), [&](WindowId a, WindowId b) {
    return m_windows.at(a).shownOrder < m_windows.at(b).shownOrder;
  });
  return ids;
}

WindowId HeadlessBackend::windowAt(int screenX, int screenY) const {
  WindowId best = 0;
  std::uint64_t order = 0;
  for (const auto& [id, w] : m_windows) {
    if (!w.visible) continue;
    // The right and bottom edges are outside: a window at x 100 with width 50 covers 100 to 149.
    if (screenX < w.x || screenY < w.y || screenX >= w.x + w.width || screenY >= w.y + w.height) continue;
    if (best == 0 || w.shownOrder > order) {
      best = id;
      order = w.shownOrder;
    }
  }
  return best;
}

WindowId HeadlessBackend::frontWindow() const {
  WindowId best = 0;
  std::uint64_t order = 0;
  for (const auto& [id, w] : m_windows) {
    if (w.visible && (best == 0 || w.shownOrder > order)) {
      best = id;
      order = w.shownOrder;
    }
  }
  return best;
}

// ---- present ------------------------------------------------------------------------------------

void HeadlessBackend::present(WindowId id, const std::uint32_t* pixels, int width, int height) {
  auto it = m_windows.find(id);
  if (it == m_windows.end() || !pixels) return;
  it->second.pixels = pixels;
  // The presented size replaces the one given at creation, so windowAt tests against it from now
  // on.
  it->second.width = width;
  it->second.height = height;
  ++it->second.presents;
  it->second.changed.assign(1, CRect(0, 0, width, height));
}

void HeadlessBackend::presentChanged(WindowId id, const std::uint32_t* pixels, int width, int height,
                                     const CRect* changed, int count) {
  present(id, pixels, width, height);
  auto it = m_windows.find(id);
  // Replaces the whole-window area that present has just noted; a count of 0 leaves the list
  // empty.
  if (it != m_windows.end() && pixels) it->second.changed.assign(changed, changed + count);
}

PixelImage HeadlessBackend::frame(WindowId id) const {
  PixelImage image;
  const WindowState* w = window(id);
  if (!w || !w->pixels) return image;
  image.width = w->width;
  image.height = w->height;
  image.pixels.assign(w->pixels, w->pixels + static_cast<size_t>(w->width) * static_cast<size_t>(w->height));
  return image;
}

// ---- events -------------------------------------------------------------------------------------

void HeadlessBackend::pushEvent(const Event& event) { m_events.push_back(event); }

void HeadlessBackend::pushKey(UINT vk) {
  Event e;
  e.window = frontWindow();
  e.key = vk;
  e.type = Event::Type::KeyDown;
  m_events.push_back(e);
  e.type = Event::Type::KeyUp;
  m_events.push_back(e);
}

void HeadlessBackend::pushText(const std::string& utf8) {
  Event e;
  e.type = Event::Type::Text;
  e.window = frontWindow();
  e.text = utf8;
  m_events.push_back(e);
}

void HeadlessBackend::setCursor(int screenX, int screenY) {
  m_cursorX = screenX;
  m_cursorY = screenY;
}

void HeadlessBackend::cursorPosition(int* screenX, int* screenY) {
  *screenX = m_cursorX;
  *screenY = m_cursorY;
}

void HeadlessBackend::textInput(WindowId id, bool on, int caretX, int caretY) {
  auto it = m_windows.find(id);
  if (it == m_windows.end()) return;
  it->second.textInput = on;
  it->second.caret = CPoint(caretX, caretY);
}

// A left press in a caption's drag area moves the window until the release, as a window
// manager does; the framework never sees those events.
bool HeadlessBackend::dragConsumes(const Event& e) {
  if (m_dragging) {
    auto it = m_windows.find(m_dragging);
    if (it == m_windows.end()) {
      m_dragging = 0;
      return false;
    }
    if (e.type == Event::Type::MouseMove || e.type == Event::Type::MouseUp) {
      if (e.type == Event::Type::MouseMove && e.window == m_dragging) {
        // Event positions are relative to the window, which follows the cursor. Grabbed at x 50, a
        // move to 80 adds 30; the same cursor spot then reads 50 again and adds nothing.
        it->second.x += e.x - m_dragGrab.x;
        it->second.y += e.y - m_dragGrab.y;
      }
      // Releases of other buttons are swallowed too, but only the left one ends the drag.
      if (e.type == Event::Type::MouseUp && e.button == 1) m_dragging = 0;
      return true;
    }
    return false;
  }
  if (e.type != Event::Type::MouseDown || e.button != 1) return false;
  auto it = m_windows.find(e.window);
  if (it == m_windows.end() || !it->second.dragArea.PtInRect(CPoint(e.x, e.y))) return false;
  m_dragging = e.window;
  m_dragGrab = CPoint(e.x, e.y);
  return true;
}

bool HeadlessBackend::pollEvent(Event* event) {
  while (!m_events.empty()) {
    Event e = std::move(m_events.front());
    m_events.pop_front();
    if (dragConsumes(e)) continue;
    // waitUntil compares this count to notice a driver that queued events and had them handled
    // before it returned.
    ++m_polled;
    *event = std::move(e);
    return true;
  }
  return false;
}

// ---- time ---------------------------------------------------------------------------------------

void HeadlessBackend::advanceClock(std::uint64_t ms) {
  // The sum is capped at UINT64_MAX instead of wrapping round to a small time.
  const std::uint64_t target = ms > UINT64_MAX - m_clock ? UINT64_MAX : m_clock + ms;
  // The outer max keeps the clock from running backward when the limit lies behind it: at 100 with
  // limit 80 it stays at 100.
  m_clock = std::max(m_clock, std::min(target, m_limit));
}

void HeadlessBackend::waitUntil(std::uint64_t deadline) {
  if (!m_events.empty() || deadline <= m_clock) return;
  if (m_driver) {
    const std::uint64_t polledBefore = m_polled;
    m_driver(deadline);
    // A driver that pumped the framework itself (a click helper) made progress too.
    if (!m_events.empty() || m_polled != polledBefore) {
      m_stuck = 0;
      return;
    }
  }
  // Read after the driver ran, so a limit it changed counts. At clock 100, a deadline of 250 with
  // limit 180 moves the clock to 180.
  const std::uint64_t target = std::min(deadline, m_limit);
  if (target != UINT64_MAX && target > m_clock) {
    m_clock = target;
    m_stuck = 0;
    return;
  }
  endStuckLoop();
}

// Nothing can ever happen in the loop that waits: end it as a user would, gently first.
void HeadlessBackend::endStuckLoop() {
  ++m_stuck;
  ++m_fallbackEnds;
  // Calls 1 to 3 in a row send Esc, 4 to 6 a close request, later ones a quit. A clock jump, a
  // destroyed window or a driver that made progress starts the count again; m_fallbackEnds keeps
  // the total.
  if (m_stuck <= 3) {
    pushKey(VK_ESCAPE);
    return;
  }
  Event e;
  e.window = frontWindow();
  if (m_stuck <= 6) {
    e.type = Event::Type::Close;
    m_events.push_back(e);
  } else {
    e.type = Event::Type::Quit;
    m_events.push_back(e);
  }
}

void HeadlessBackend::setLocalTime(int hour, int minute, int second) {
  m_dayBase = ((hour * 60 + minute) * 60 + second) % 86400;
  // The remainder of a negative number is negative in C++, so hour -1 gives -3600 and becomes
  // 82800, which is 23:00.
  if (m_dayBase < 0) m_dayBase += 86400;
  m_dayClock = m_clock;
}

LocalTime HeadlessBackend::localTime() {
  // Part seconds are dropped and midnight wraps: set to 23:59:50 (86390), 15000 ms later the sum
  // is 86405, which gives 00:00:05.
  const std::uint64_t seconds = (static_cast<std::uint64_t>(m_dayBase) + (m_clock - m_dayClock) / 1000) % 86400;
  LocalTime t;
  t.hour = static_cast<int>(seconds / 3600);
  t.minute = static_cast<int>(seconds / 60 % 60);
  t.second = static_cast<int>(seconds % 60);
  return t;
}

}  // namespace fw::headless
