// 移動 of the system menu, as classic windows move by keyboard: until Enter, a click or Esc,
// the arrow keys move the window itself and so does the mouse (from wherever the cursor is
// when it first moves, or first moves after a key); Esc puts it back. The move owns the input
// meanwhile, so the Enter that ends it never reaches a default button. Timers go on, as in
// any modal loop.
#include <algorithm>

#include "framework/ui/window.h"

namespace fw {
namespace {

constexpr int kStep = 8;          // pixels an arrow key moves the window
constexpr int kKeepVisible = 32;  // pixels of the caption that stay in the work area

void MoveTo(Window* top, CPoint p) {
  const CRect area = WorkArea();
  const int width = top->rect.Width();
  p.x = std::max(area.left + kKeepVisible - width, std::min(p.x, area.right - kKeepVisible));
  p.y = std::max(area.top, std::min(p.y, area.bottom - kKeepVisible));
  top->screenX = p.x;
  top->screenY = p.y;
  if (Backend* b = CurrentBackend(); b && top->backendId) b->moveWindow(top->backendId, p.x, p.y);
}

void Key(Window* top, UINT key) {
  auto& m = Ctx().keyboardMove;
  const CPoint at = ScreenPosition(top);
  // The mouse goes on from wherever the cursor then is, so the window does not jump back.
  if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) m.grabbed = false;
  switch (key) {
    case VK_LEFT: MoveTo(top, CPoint(at.x - kStep, at.y)); break;
    case VK_RIGHT: MoveTo(top, CPoint(at.x + kStep, at.y)); break;
    case VK_UP: MoveTo(top, CPoint(at.x, at.y - kStep)); break;
    case VK_DOWN: MoveTo(top, CPoint(at.x, at.y + kStep)); break;
    case VK_RETURN: m.done = true; break;
    case VK_ESCAPE:
      MoveTo(top, m.start);
      m.done = true;
      break;
    default: break;
  }
}

// The cursor on the screen for a mouse event of any of our windows.
bool CursorOnScreen(const Event& e, CPoint* screen) {
  for (Window* t : Ctx().topLevels) {
    if (t->alive && t->backendId == e.window && e.window != 0) {
      *screen = EventOnScreen(t, e);
      return true;
    }
  }
  return false;
}

}  // namespace

void TrackKeyboardMove(Window* top) {
  Context& c = Ctx();
  auto& m = c.keyboardMove;
  if (!top || !top->alive || !top->topLevel() || m.window) return;
  m = Context::KeyboardMove{};
  m.window = top;
  m.start = ScreenPosition(top);
  Pin pin(top);
  // A press on the caption ends the move like any other, instead of starting a drag.
  Backend* b = CurrentBackend();
  if (b && top->backendId) b->setDragArea(top->backendId, 0, 0, 0, 0);
  while (!m.done && top->alive && top->enabled() && c.active == top && !c.quitting) {
    if (!PumpOne()) Idle();
  }
  m = Context::KeyboardMove{};
  if (top->alive) UpdateDragArea(top);
}

bool KeyboardMoveInput(const Event& e) {
  Context& c = Ctx();
  auto& m = c.keyboardMove;
  Window* top = m.window;
  if (!top || m.done) return false;
  // A modal window that opened meanwhile (a message box, the score board at a clear) ends the
  // move where it is and gets its input.
  if (!top->alive || !top->enabled() || c.active != top) {
    m.done = true;
    return false;
  }
  switch (e.type) {
    case Event::Type::KeyDown: Key(top, e.key); return true;
    case Event::Type::MouseMove: {
      CPoint cursor;
      if (!CursorOnScreen(e, &cursor)) return true;
      const CPoint at = ScreenPosition(top);
      if (!m.grabbed) {
        m.grabbed = true;
        m.grab = CPoint(cursor.x - at.x, cursor.y - at.y);
      } else {
        MoveTo(top, CPoint(cursor.x - m.grab.x, cursor.y - m.grab.y));
      }
      return true;
    }
    case Event::Type::MouseDown:
      // The click leaves the window there and clicks nothing, its release included.
      c.swallowRelease |= e.button == 1 ? kMkLButton : (e.button == 3 ? kMkRButton : 0);
      m.done = true;
      return true;
    case Event::Type::KeyUp:
    case Event::Type::MouseUp:
    case Event::Type::Wheel:
    case Event::Type::Text:
    case Event::Type::Composition: return true;
    default: return false;
  }
}

}  // namespace fw
