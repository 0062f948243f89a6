// Input from the backend: mouse to the control under the cursor (statics let it through to
// their dialog, a disabled control gives it to its dialog, a disabled window ignores it),
// keys to the active window's dialog manager and then its focus, text to the focus.
#include <algorithm>

#include "framework/ui/window.h"

namespace fw {
namespace {

Window* TopByBackendId(WindowId id) {
  // Id 0 means no backend window; without this test it would match any top level that has none.
  if (id == 0) return nullptr;
  for (Window* t : Ctx().topLevels) {
    if (t->backendId == id && t->alive) return t;
  }
  return nullptr;
}

LPARAM KeyFlags(const Event& e) {
  return (e.shift ? kKeyShift : 0) | (e.ctrl ? kKeyCtrl : 0) | (e.alt ? kKeyAlt : 0);
}

// Other buttons give 0, which leaves the held-button bits unchanged; MouseMessage turns them into
// WM_NULL, which Mouse drops.
WPARAM ButtonFlag(int button) {
  return button == 1 ? kMkLButton : (button == 3 ? kMkRButton : 0);
}

UINT MouseMessage(Event::Type type, int button) {
  if (type == Event::Type::MouseMove) return WM_MOUSEMOVE;
  const bool down = type == Event::Type::MouseDown;
  if (button == 1) return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
  if (button == 3) return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
  return WM_NULL;
}

// Window point of top -> client point of w (any window on the screen).
CPoint ToClient(Window* top, CPoint windowPoint, Window* w) {
  // Goes by way of the screen, since a captured control may belong to another top level. With top
  // at (100, 50), point (30, 40) is (130, 90) on the screen; for a w whose top is at (120, 60) and
  // whose client begins at (5, 25), that gives (5, 5).
  const CPoint from = ScreenPosition(top);
  Window* wTop = w->top();
  const CPoint to = ScreenPosition(wTop);
  const CPoint origin = ClientOriginInTop(w);
  return CPoint(windowPoint.x + from.x - to.x - origin.x, windowPoint.y + from.y - to.y - origin.y);
}

void TrackFrame(Window* top, const Event& e) {
  Context& c = Ctx();
  Window* f = c.frameWindow;
  // The tracked window can be destroyed while the button is down; tracking then ends instead of
  // touching it.
  if (!f || !f->alive) {
    c.frameTrack = Context::FrameTrack::None;
    return;
  }
  const CPoint screen = EventOnScreen(top, e);
  if (c.frameTrack == Context::FrameTrack::Move) {
    if (e.type == Event::Type::MouseMove) {
      // The grab point stays under the cursor: grabbed at (40, 10) with the cursor now at (340,
      // 210), the window goes to (300, 200).
      const CPoint to(screen.x - c.moveGrab.x, screen.y - c.moveGrab.y);
      f->screenX = to.x;
      f->screenY = to.y;
      if (Backend* b = CurrentBackend(); b && f->backendId) b->moveWindow(f->backendId, to.x, to.y);
    } else if (e.type == Event::Type::MouseUp && e.button == 1) {
      c.frameTrack = Context::FrameTrack::None;
    }
    return;
  }
  const CPoint fs = ScreenPosition(f);
  const CPoint p(screen.x - fs.x, screen.y - fs.y);
  // 1 is pressed with the cursor on the box, 2 is pressed with the cursor off it, and 0 is not
  // pressed. Tracking goes on in state 2, so sliding back presses the box again.
  const int state = CloseBoxRect(f).PtInRect(p) ? 1 : 2;
  if (e.type == Event::Type::MouseUp && e.button == 1) {
    // Tracking ends before SC_CLOSE is sent, since its handlers may run code that takes further
    // mouse input, which must not come back here. Releasing off the box sends nothing.
    c.frameTrack = Context::FrameTrack::None;
    f->closePressed = 0;
    InvalidateFrame(f);
    if (state == 1) Send(f, WM_SYSCOMMAND, SC_CLOSE, MakePointParam(screen.x, screen.y));
    return;
  }
  if (state != f->closePressed) {
    f->closePressed = state;
    InvalidateFrame(f);
  }
}

void FramePress(Window* top, FrameHit hit, const Event& e) {
  Context& c = Ctx();
  const CPoint from = ScreenPosition(top);
  const CPoint screen(e.x + from.x, e.y + from.y);
  if (e.type == Event::Type::MouseDown && e.button == 1) {
    if (hit == FrameHit::Icon) {
      // The system menu opens; a second press here soon after closes the window (system_menu.cpp).
      c.iconPressWindow = top;
      // Window and time are stored before the Send, because the menu is opened from within that
      // call.
      c.iconPressAt = Now();
      const CRect icon = CaptionIconRect(top);
      Send(top, WM_SYSCOMMAND, kScMouseMenu,
           MakePointParam(from.x + icon.left, from.y + CaptionRect(top).bottom));
    } else if (hit == FrameHit::CloseBox) {
      c.frameTrack = Context::FrameTrack::CloseBox;
      c.frameWindow = top;
      top->closePressed = 1;
      InvalidateFrame(top);
    } else if (hit == FrameHit::Caption) {
      // A backend that drags the caption itself never reports this press.
      c.frameTrack = Context::FrameTrack::Move;
      c.frameWindow = top;
      c.moveGrab = CPoint(e.x, e.y);
    }
  } else if (e.type == Event::Type::MouseUp && e.button == 3 &&
             (hit == FrameHit::Caption || hit == FrameHit::Icon)) {
    Send(top, WM_SYSCOMMAND, kScMouseMenu, MakePointParam(screen.x, screen.y));
  }
}

// The order of the tests decides who gets the mouse: a frame being tracked, then the capture, then
// the window under the cursor, if enabled. The held buttons are updated before all of these, so
// they stay right whoever takes the event.
void Mouse(const Event& e) {
  Context& c = Ctx();
  Window* top = TopByBackendId(e.window);
  if (!top) return;
  const CPoint windowPoint(e.x, e.y);
  const WPARAM flag = ButtonFlag(e.button);
  if (e.type == Event::Type::MouseDown) c.buttons |= flag;
  if (e.type == Event::Type::MouseUp) {
    c.buttons &= ~flag;
    // Swallows one release of a marked button; the mark goes with it, so the next release is
    // delivered.
    if (c.swallowRelease & flag) {
      c.swallowRelease &= ~flag;
      return;
    }
  }
  if (c.frameTrack != Context::FrameTrack::None) {
    TrackFrame(top, e);
    return;
  }
  const UINT message = MouseMessage(e.type, e.button);
  if (message == WM_NULL) return;
  // This comes before the enabled test, so a control that captured the mouse still gets its
  // release when the cursor is over another window, even a disabled one.
  if (c.capture && c.capture->alive) {
    const CPoint p = ToClient(top, windowPoint, c.capture);
    Send(c.capture, message, c.buttons, MakePointParam(p.x, p.y));
    return;
  }
  if (!top->enabled()) {
    if (e.type == Event::Type::MouseDown) ForwardToModal(top);
    return;
  }
  if (e.type == Event::Type::MouseDown) Activate(top);
  const FrameHit hit = HitFrame(top, windowPoint);
  if (hit != FrameHit::Client) {
    if (e.type != Event::Type::MouseMove) FramePress(top, hit, e);
    return;
  }
  const CRect insets = NonClientInsets(top);
  // Event points count from the window's corner; taking off the frame's insets gives client
  // coordinates.
  const CPoint client(e.x - insets.left, e.y - insets.top);
  Window* target = top->kind == WindowKind::Dialog ? MouseTarget(top, client) : nullptr;
  if (!target) {
    Send(top, message, c.buttons, MakePointParam(client.x, client.y));
    return;
  }
  const CPoint p = ToClient(top, windowPoint, target);
  Send(target, message, c.buttons, MakePointParam(p.x, p.y));
}

void Wheel(const Event& e) {
  Context& c = Ctx();
  Window* top = TopByBackendId(e.window);
  if (!top || !top->enabled()) return;
  const CRect insets = NonClientInsets(top);
  const CPoint client(e.x - insets.left, e.y - insets.top);
  Window* target = top->kind == WindowKind::Dialog ? MouseTarget(top, client) : nullptr;
  // A list box under the cursor gets the wheel without having the focus. Otherwise it goes to the
  // focus, if that lies in the same top level.
  if (!target || target->kind != WindowKind::ListBox) target = c.focus;
  if (!target || target->top() != top) return;
  // The distance goes into the high word, and the unsigned cast keeps a negative one well defined
  // when shifted: -1 becomes -120 and then 0xFF880000.
  Send(target, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<std::uint32_t>(e.wheel * 120) << 16),
       MakePointParam(e.x, e.y));
}

void Key(const Event& e) {
  Context& c = Ctx();
  Window* top = c.active;
  if (!top || !top->alive) return;
  // A menu gets its keys straight, before the dialog manager could take Enter, Esc or Tab.
  if (top->kind == WindowKind::Menu) {
    Send(top, e.type == Event::Type::KeyDown ? WM_KEYDOWN : WM_KEYUP, e.key, KeyFlags(e));
    return;
  }
  // The dialog manager sees presses only, so the release of a key it handled still goes to the
  // focus.
  if (e.type == Event::Type::KeyDown && DialogKey(top, e)) return;
  Window* f = c.focus && c.focus->alive && c.focus->top() == top ? c.focus : top;
  UINT message = e.type == Event::Type::KeyDown ? WM_KEYDOWN : WM_KEYUP;
  if (e.alt && message == WM_KEYDOWN) message = WM_SYSKEYDOWN;
  Send(f, message, e.key, KeyFlags(e));
}

void TextToFocus(UINT message, const std::string& text) {
  Context& c = Ctx();
  Window* f = c.focus;
  // While a menu is active the focus lies in another top level, so typed text is dropped. The
  // receiver gets a pointer to the string and must use it during the Send.
  if (!f || !f->alive || !c.active || f->top() != c.active) return;
  Send(f, message, 0, reinterpret_cast<LPARAM>(&text));
}

}  // namespace

bool TakesFocus(const Window* w) {
  return w && w->alive && w->kind != WindowKind::Static && w->visible() && w->enabled();
}

void SetFocusWindow(Window* w) {
  Context& c = Ctx();
  Window* old = c.focus;
  if (w && !w->alive) w = nullptr;
  if (old == w) return;
  // Set before any message goes out, so that both handlers already see the new focus.
  c.focus = w;
  if (w) {
    Window* top = w->top();
    // Remembered for Activate, which gives the focus back to this child when the window becomes
    // active again.
    top->focusChild = w == top ? nullptr : w;
  }
  if (old && old->alive) Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(w));
  // The WM_KILLFOCUS handler may have moved the focus again; w is then no longer the focus and
  // must not be told that it is.
  if (w && c.focus == w) Send(w, WM_SETFOCUS, reinterpret_cast<WPARAM>(old));
  // The default button's frame follows the focus between push buttons and other controls.
  for (Window* t : {old && old->alive ? old->top() : nullptr, w ? w->top() : nullptr}) {
    if (!t) continue;
    for (Window* child : t->children) {
      if (IsPushButton(child)) Invalidate(child);
    }
  }
}

void Activate(Window* top) {
  Context& c = Ctx();
  if (!top || !top->alive || !top->topLevel() || !top->visible() || !top->enabled()) return;
  auto& order = c.topLevels;
  // The list is kept in order of activation, latest at the end. Even a window already active is
  // moved there, as ActivateNext and ForwardToModal rely on this order.
  order.erase(std::remove(order.begin(), order.end(), top), order.end());
  order.push_back(top);
  if (c.active == top) return;
  // A popup menu takes the keyboard but leaves its owner's caption active.
  if (top->kind == WindowKind::Menu) {
    c.active = top;
    return;
  }
  Window* old = c.active;
  c.active = top;
  if (old && old->alive) {
    old->active = false;
    InvalidateFrame(old);
  }
  top->active = true;
  InvalidateFrame(top);
  Window* f = top->focusChild;
  // The remembered child may have been destroyed, hidden or disabled since. The window itself then
  // takes the focus, unless the focus is already inside it.
  if (f && f->alive && TakesFocus(f)) {
    SetFocusWindow(f);
  } else if (!c.focus || c.focus->top() != top) {
    SetFocusWindow(top);
  }
}

namespace {
// A press on a window that waits for a modal one flashes that one's caption off and on four
// times, a step every 60 ms, as the classic system does.
constexpr int kFlashSteps = 8;
constexpr std::uint64_t kFlashStepMs = 60;

void EndFlash() {
  Context& c = Ctx();
  // Repaints only if the flash stopped with the caption off, so stopping midway never leaves it
  // that way.
  if (c.flashing && c.flashing->alive && c.flashing->flashOff) {
    c.flashing->flashOff = false;
    InvalidateFrame(c.flashing);
  }
  c.flashing = nullptr;
  c.flashSteps = 0;
}
}  // namespace

void ForwardToModal(Window* top) {
  Context& c = Ctx();
  Window* modal = top;
  // Follows the chain of owners downwards: if a main window waits for dialog A and A waits for
  // dialog B, the walk ends at B. A disabled window that owns no visible popup ends it with null,
  // and nothing happens.
  while (modal && !modal->enabled()) {
    Window* next = nullptr;
    for (Window* t : c.topLevels) {
      // The last match wins, which is the popup activated most recently.
      if (t->owner == modal && t->alive && t->visible() && t->kind != WindowKind::Menu) next = t;
    }
    modal = next;
  }
  if (!modal || modal == top) return;
  Activate(modal);
  if (Backend* b = CurrentBackend(); b && modal->backendId) b->raiseWindow(modal->backendId);
  // Restores a caption still flashing from an earlier press before the new flash takes over the
  // shared state.
  EndFlash();
  c.flashing = modal;
  c.flashSteps = kFlashSteps;
  // The first step is due at once, so the eight steps fall at 0, 60 and so on up to 420 ms.
  c.flashDue = Now();
}

// Meant to be called repeatedly: it does one step when due and returns true if it did something.
bool FlashStep() {
  Context& c = Ctx();
  if (!c.flashing || Now() < c.flashDue) return false;
  Window* w = c.flashing;
  if (!w->alive || c.flashSteps <= 0) {
    EndFlash();
    return true;
  }
  w->flashOff = !w->flashOff;
  InvalidateFrame(w);
  if (--c.flashSteps == 0) {
    // The last step puts the caption back as it was.
    w->flashOff = false;
    c.flashing = nullptr;
  } else {
    c.flashDue = Now() + kFlashStepMs;
  }
  return true;
}

void ActivateNext(Window* leaving) {
  Context& c = Ctx();
  auto eligible = [&](Window* t) {
    return t && t != leaving && t->alive && t->visible() && t->enabled() && t->kind != WindowKind::Menu;
  };
  Window* next = nullptr;
  // The owner comes first, then the other windows from the most recently activated back.
  if (leaving && eligible(leaving->owner)) next = leaving->owner;
  for (auto it = c.topLevels.rbegin(); !next && it != c.topLevels.rend(); ++it) {
    if (eligible(*it)) next = *it;
  }
  if (c.active == leaving) {
    if (leaving && leaving->alive && leaving->kind != WindowKind::Menu) {
      leaving->active = false;
      InvalidateFrame(leaving);
    }
    // Cleared before Activate, which then finds no old window to deactivate a second time.
    c.active = nullptr;
  }
  if (next) {
    Activate(next);
  } else if (c.focus && leaving && c.focus->top() == leaving) {
    SetFocusWindow(nullptr);
  }
}

void SetCapture(Window* w) { Ctx().capture = w; }

void ReleaseCapture(Window* w) {
  Context& c = Ctx();
  // A window that does not hold the capture cannot take it from the one that does.
  if (c.capture != w) return;
  c.capture = nullptr;
  if (w && w->alive) Send(w, kMsgCaptureLost);
}

void HandleEvent(const Event& e) {
  Context& c = Ctx();
  // A move by keyboard sees each event first; what it takes goes no further.
  if (KeyboardMoveInput(e)) return;
  switch (e.type) {
    case Event::Type::MouseMove:
    case Event::Type::MouseDown:
    case Event::Type::MouseUp: Mouse(e); break;
    case Event::Type::Wheel: Wheel(e); break;
    case Event::Type::KeyDown:
    case Event::Type::KeyUp: Key(e); break;
    case Event::Type::Text: TextToFocus(kMsgText, e.text); break;
    case Event::Type::Composition: TextToFocus(WM_IME_COMPOSITION, e.text); break;
    case Event::Type::Close:
      // A close from the backend takes the same path as the frame's close box, and a disabled
      // window ignores it.
      if (Window* top = TopByBackendId(e.window); top && top->enabled()) {
        Send(top, WM_SYSCOMMAND, SC_CLOSE);
      }
      break;
    case Event::Type::Expose:
      if (Window* top = TopByBackendId(e.window)) top->dirty = true;
      break;
    case Event::Type::Quit: c.quitting = true; break;
    case Event::Type::None: break;
  }
}

}  // namespace fw
