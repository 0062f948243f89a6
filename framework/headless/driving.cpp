// Input and time for the framework on the headless backend: events are pushed as a window
// system would send them, then the framework's own loop handles them.
#include <algorithm>

#include "framework/headless/headless.h"
#include "framework/ui/window.h"

namespace fw::headless {
namespace {

// Runs the framework until nothing is waiting and the clock has reached limit.
void RunUntil(std::uint64_t limit) {
  HeadlessBackend* b = Current();
  if (!b) return;
  // The old limit is kept because runs nest: a handler or driver may pump again inside an outer
  // run.
  const std::uint64_t saved = b->timeLimit();
  // An inner run can tighten the limit but not loosen it: with 150 set outside, asking for 400
  // leaves 150 and asking for 120 gives 120.
  b->setTimeLimit(std::min(saved, limit));
  for (;;) {
    // Work comes before the clock test, so what falls due exactly at limit is still handled before
    // the loop ends.
    if (PumpOne()) continue;
    if (b->now() >= limit) break;
    Idle();
  }
  PresentAll();
  b->setTimeLimit(saved);
}

CPoint ScreenPoint(CWnd* wnd, int x, int y) {
  CPoint p(x, y);
  if (wnd) wnd->ClientToScreen(&p);
  return p;
}

// The event for a screen point: the window under it, or wnd's own when none is.
Event MouseEvent(Event::Type type, CWnd* wnd, CPoint screen, int button) {
  HeadlessBackend* b = Current();
  Event e;
  e.type = type;
  e.button = button;
  WindowId id = b ? b->windowAt(screen.x, screen.y) : 0;
  // A point off every visible window still goes to wnd's top-level window; without a wnd the event
  // carries id 0.
  if (id == 0 && wnd && wnd->m_hWnd) id = wnd->m_hWnd->top()->backendId;
  e.window = id;
  e.onScreen = true;
  e.screen = screen;
  if (b) {
    if (const HeadlessBackend::WindowState* w = b->window(id)) {
      // Window coordinates come from the position the backend holds: screen (130, 70) over a
      // window at (100, 50) gives (30, 20).
      e.x = screen.x - w->x;
      e.y = screen.y - w->y;
    }
  }
  return e;
}

void PushMouse(Event::Type type, CWnd* wnd, CPoint screen, int button) {
  HeadlessBackend* b = Current();
  if (!b) return;
  // The cursor jumps now, while the event waits for the next pump, so handlers of several events
  // queued together see the last position set.
  b->setCursor(screen.x, screen.y);
  b->pushEvent(MouseEvent(type, wnd, screen, button));
}

WindowId ActiveId() {
  // Keys go to the active window while it is alive, else to the visible window in front; 0 means
  // there is neither.
  Window* a = Ctx().active;
  if (a && a->alive) return a->backendId;
  HeadlessBackend* b = Current();
  return b ? b->frontWindow() : 0;
}

Event KeyEvent(Event::Type type, UINT vk, bool shift, bool ctrl, bool alt) {
  Event e;
  e.type = type;
  e.key = vk;
  e.shift = shift;
  e.ctrl = ctrl;
  e.alt = alt;
  e.window = ActiveId();
  return e;
}

}  // namespace

HeadlessBackend* Current() { return dynamic_cast<HeadlessBackend*>(CurrentBackend()); }

std::uint64_t Now() { return fw::Now(); }

// The limit is the present moment, so the clock stands still and a modal loop entered by a handler
// cannot wait for a later timer.
void Pump() { RunUntil(fw::Now()); }

void Advance(std::uint64_t ms) { RunUntil(fw::Now() + ms); }

void SetDriver(HeadlessBackend::Driver driver) {
  if (HeadlessBackend* b = Current()) b->setDriver(std::move(driver));
}

void MoveCursor(CWnd* wnd, int x, int y) {
  PushMouse(Event::Type::MouseMove, wnd, ScreenPoint(wnd, x, y), 0);
  Pump();
}

void Press(CWnd* wnd, int x, int y, int button) {
  const CPoint s = ScreenPoint(wnd, x, y);
  PushMouse(Event::Type::MouseMove, wnd, s, 0);
  PushMouse(Event::Type::MouseDown, wnd, s, button);
  Pump();
}

void Release(CWnd* wnd, int x, int y, int button) {
  // The point is converted anew: if the window moved since the press, x and y refer to its new
  // place.
  const CPoint s = ScreenPoint(wnd, x, y);
  PushMouse(Event::Type::MouseMove, wnd, s, 0);
  PushMouse(Event::Type::MouseUp, wnd, s, button);
  Pump();
}

void Click(CWnd* wnd, int x, int y, int button) {
  // All three events are queued before the pump. The release is thus aimed by the stacking before
  // the press is handled, and a loop that the press starts finds it already waiting.
  const CPoint s = ScreenPoint(wnd, x, y);
  PushMouse(Event::Type::MouseMove, wnd, s, 0);
  PushMouse(Event::Type::MouseDown, wnd, s, button);
  PushMouse(Event::Type::MouseUp, wnd, s, button);
  Pump();
}

void RightClick(CWnd* wnd, int x, int y) { Click(wnd, x, y, 3); }

// Does nothing when the control is not found. The click goes through the screen, so a window lying
// over that point receives it instead. A control of 80 by 25 is hit at (40, 12).
void PressButton(CWnd* dialog, int id) {
  CWnd* control = dialog ? dialog->GetDlgItem(id) : nullptr;
  if (!control) return;
  CRect r;
  control->GetClientRect(&r);
  Click(control, r.Width() / 2, r.Height() / 2);
}

void Wheel(CWnd* wnd, int x, int y, int steps) {
  HeadlessBackend* b = Current();
  if (!b) return;
  const CPoint s = ScreenPoint(wnd, x, y);
  b->setCursor(s.x, s.y);
  // Not sent through PushMouse, because the step count must be set before the event is queued.
  Event e = MouseEvent(Event::Type::Wheel, wnd, s, 0);
  e.wheel = steps;
  b->pushEvent(e);
  Pump();
}

void DragCaption(CWnd* topLevel, CPoint from, CPoint to) {
  HeadlessBackend* b = Current();
  if (!b || !topLevel || !topLevel->m_hWnd) return;
  Window* top = topLevel->m_hWnd->top();
  const CPoint at = ScreenPosition(top);
  const CPoint a(at.x + from.x, at.y + from.y);
  const CPoint z(at.x + to.x, at.y + to.y);
  // With no wnd there is no fallback target: the press reaches whichever window is in front at
  // that point, so the caption must be uncovered there for the drag to start.
  PushMouse(Event::Type::MouseMove, nullptr, a, 0);
  PushMouse(Event::Type::MouseDown, nullptr, a, 1);
  // While dragging, positions stay relative to where the window was grabbed.
  Event move;
  // Built by hand to stay addressed to the dragged window, whatever lies under the target point.
  // The backend shifts the window by to minus from: grabbed at (50, 10) and taken to (80, 30), it
  // moves by (30, 20).
  move.type = Event::Type::MouseMove;
  move.window = top->backendId;
  move.x = to.x;
  move.y = to.y;
  b->pushEvent(move);
  // The release comes where the cursor is on the moved window: where it was grabbed.
  Event up = move;
  up.type = Event::Type::MouseUp;
  up.button = 1;
  up.x = from.x;
  up.y = from.y;
  b->pushEvent(up);
  b->setCursor(z.x, z.y);
  Pump();
}

void KeyDown(UINT vk, bool shift, bool ctrl, bool alt) {
  if (HeadlessBackend* b = Current()) b->pushEvent(KeyEvent(Event::Type::KeyDown, vk, shift, ctrl, alt));
  Pump();
}

void KeyUp(UINT vk) {
  if (HeadlessBackend* b = Current()) b->pushEvent(KeyEvent(Event::Type::KeyUp, vk, false, false, false));
  Pump();
}

void Key(UINT vk, bool shift, bool ctrl, bool alt) {
  HeadlessBackend* b = Current();
  if (!b) return;
  // Both events are addressed before the pump, so the release goes to the same window as the press
  // even if the press activates another.
  b->pushEvent(KeyEvent(Event::Type::KeyDown, vk, shift, ctrl, alt));
  b->pushEvent(KeyEvent(Event::Type::KeyUp, vk, shift, ctrl, alt));
  Pump();
}

void Type(const std::string& utf8) {
  HeadlessBackend* b = Current();
  if (!b) return;
  Event e;
  e.type = Event::Type::Text;
  e.text = utf8;
  e.window = ActiveId();
  b->pushEvent(e);
  Pump();
}

void Compose(const std::string& preedit) {
  HeadlessBackend* b = Current();
  if (!b) return;
  Event e;
  e.type = Event::Type::Composition;
  e.text = preedit;
  e.window = ActiveId();
  b->pushEvent(e);
  Pump();
}

void CloseRequest(CWnd* topLevel) {
  HeadlessBackend* b = Current();
  if (!b || !topLevel || !topLevel->m_hWnd) return;
  Event e;
  e.type = Event::Type::Close;
  e.window = topLevel->m_hWnd->top()->backendId;
  b->pushEvent(e);
  Pump();
}

CWnd* ActiveWindow() {
  Window* a = Ctx().active;
  return a && a->alive ? a->cwnd : nullptr;
}

std::vector<CWnd*> TopLevelWindows() {
  std::vector<CWnd*> all;
  for (Window* t : Ctx().topLevels) {
    if (t->alive && t->cwnd) all.push_back(t->cwnd);
  }
  return all;
}

bool IsMessageBox(CWnd* wnd) { return wnd && fw::IsMessageBox(wnd->m_hWnd); }

std::string MessageBoxText(CWnd* wnd) { return wnd ? fw::MessageBoxText(wnd->m_hWnd) : std::string(); }

// The m_hWnd test matters: a window without a handle would otherwise match whenever nothing has
// the focus.
bool HasFocus(CWnd* wnd) { return wnd && wnd->m_hWnd && Ctx().focus == wnd->m_hWnd; }

bool TextInputOn(CWnd* topLevel) {
  HeadlessBackend* b = Current();
  if (!b || !topLevel || !topLevel->m_hWnd) return false;
  const HeadlessBackend::WindowState* w = b->window(topLevel->m_hWnd->top()->backendId);
  return w && w->textInput;
}

PixelImage Snapshot(CWnd* wnd) {
  PixelImage image;
  if (!wnd || !wnd->m_hWnd) return image;
  Window* top = wnd->m_hWnd->top();
  image.width = top->rect.Width();
  image.height = top->rect.Height();
  // The image gets its own copy, so later painting leaves it alone. Nothing is pumped here, so
  // pending paints do not show in it.
  image.pixels = top->pixels;
  return image;
}

CPoint ClientOrigin(CWnd* wnd) {
  return wnd && wnd->m_hWnd ? ClientOriginInTop(wnd->m_hWnd) : CPoint();
}

PixelImage ClientSnapshot(CWnd* wnd) {
  PixelImage image;
  if (!wnd || !wnd->m_hWnd) return image;
  image.width = ClientWidth(wnd->m_hWnd);
  image.height = ClientHeight(wnd->m_hWnd);
  image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const COLORREF c = PixelAt(wnd, x, y);
      // COLORREF keeps red in the lowest byte, the image keeps blue there: 0x332211 becomes
      // 0x112233.
      image.pixels[static_cast<size_t>(y * image.width + x)] =
          static_cast<std::uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
    }
  }
  return image;
}

COLORREF PixelAt(CWnd* wnd, int x, int y) {
  if (!wnd || !wnd->m_hWnd || !wnd->m_hWnd->alive) return kInvalidColor;
  Window* w = wnd->m_hWnd;
  if (x < 0 || y < 0 || x >= ClientWidth(w) || y >= ClientHeight(w)) return kInvalidColor;
  return GetPixel(ClientSurface(w), x, y);
}

long CountDifferences(const PixelImage& a, const PixelImage& b) {
  // Comparing the pixel counts too keeps the index below within both arrays.
  if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return -1;
  long n = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    if ((a.pixels[i] & 0xFFFFFF) != (b.pixels[i] & 0xFFFFFF)) ++n;
  }
  return n;
}

PixelImage DiffImage(const PixelImage& a, const PixelImage& b) {
  PixelImage d;
  d.width = std::max(a.width, b.width);
  d.height = std::max(a.height, b.height);
  // Everything starts red and only matching pixels are overwritten, so an area that one image
  // lacks stays red. Sizes 3x2 and 2x4 give a 3x4 result.
  d.pixels.assign(static_cast<size_t>(d.width) * static_cast<size_t>(d.height), 0xFF0000);
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x) {
      const bool inA = x < a.width && y < a.height;
      const bool inB = x < b.width && y < b.height;
      if (!inA || !inB) continue;
      const std::uint32_t pa = a.pixels[static_cast<size_t>(y * a.width + x)] & 0xFFFFFF;
      const std::uint32_t pb = b.pixels[static_cast<size_t>(y * b.width + x)] & 0xFFFFFF;
      if (pa != pb) continue;
      // The same pixel, dimmed toward white so that the red differences stand out.
      const std::uint32_t r = ((pa >> 16) & 0xFF) / 2 + 128;
      // Halving and adding 128 maps 0 to 128 and 255 to 255, so green never falls below 128 and no
      // matching pixel comes out pure red.
      const std::uint32_t g = ((pa >> 8) & 0xFF) / 2 + 128;
      const std::uint32_t bl = (pa & 0xFF) / 2 + 128;
      d.pixels[static_cast<size_t>(y * d.width + x)] = (r << 16) | (g << 8) | bl;
    }
  }
  return d;
}

}  // namespace fw::headless
