// Push buttons: the classic raised look, the black frame of the current default button, the
// pressed look while the mouse or Space holds it, the dotted focus mark and embossed text
// when disabled. A press that is released over the button sends BN_CLICKED to the dialog.
#include "framework/draw/classic_look.h"
#include "framework/ui/window.h"

namespace fw {
namespace {

// Mouse and Space are two separate holds that share one look: tracking stays true while the
// pointer is dragged off the button, and pressed then goes false until it comes back.
struct ButtonState : ControlState {
  bool tracking = false;  // the left button went down here and is held
  bool pressed = false;   // drawn pushed in
  bool spaceDown = false;
};

// The cast is unchecked, so InitButtonState must have given w its state before any message or
// paint gets here.
ButtonState& State(Window* w) { return static_cast<ButtonState&>(*w->state); }

void Paint(Window* w) {
  const ButtonState& st = State(w);
  const Surface s = ClientSurface(w);
  const CRect r(0, 0, ClientWidth(w), ClientHeight(w));
  FillRect(s, r, kFace);
  const bool isDefault = w->parent && CurrentDefaultButton(w->parent) == w;
  const bool focused = Ctx().focus == w;
  CRect inner = r;
  if (st.pressed) {
    FrameRect(s, r, kDarkShadow);
    FrameRect(s, CRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1), kShadow);
  } else {
    if (isDefault) {
      FrameRect(s, r, kDarkShadow);
      // The black frame takes the outermost pixel, so the raised edge moves in by one to stay
      // visible.
      inner = CRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
    }
    RaisedButtonEdge(s, inner);
  }
  if (w->font) {
    const Label label = ParseMnemonic(w->text, false);
    const int offset = st.pressed ? 1 : 0;
    // Centred, then shifted one pixel right and down while pressed: a 40-pixel label on a 75-pixel
    // button starts at 17, or at 18 when pushed in.
    const int x = (r.Width() - LabelWidth(w->font, label)) / 2 + offset;
    const int y = (r.Height() - w->font->height()) / 2 + offset;
    DrawLabel(ClippedClient(w, CRect(2, 2, r.right - 2, r.bottom - 2)), w->font, x, y, label, kText,
              !w->enabled());
  }
  if (focused) {
    const int inset = isDefault || st.pressed ? 4 : 3;
    DottedFocusRect(s, CRect(r.left + inset, r.top + inset, r.right - inset, r.bottom - inset));
  }
}

void SetPressed(Window* w, bool pressed) {
  ButtonState& st = State(w);
  if (st.pressed == pressed) return;
  st.pressed = pressed;
  Invalidate(w);
}

void Click(Window* w) {
  if (w->parent) SendCommand(w->parent, w->id, w);
}

}  // namespace

void InitButtonState(Window* w) { w->state = std::make_unique<ButtonState>(); }

bool IsPushButton(const Window* w) {
  if (!w || w->kind != WindowKind::Button) return false;
  // The button type is in the low four bits of the style; the other bits are masked off before
  // comparing.
  const DWORD type = w->style & 0x0F;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

LRESULT ButtonProc(Window* w, UINT message, WPARAM wParam, LPARAM lParam) {
  ButtonState& st = State(w);
  const CRect client(0, 0, ClientWidth(w), ClientHeight(w));
  switch (message) {
    case WM_PAINT: Paint(w); return 0;
    case WM_LBUTTONDOWN:
      SetFocusWindow(w);
      // Moving the focus can run other handlers, so the press goes on only if the button survived
      // and really has the focus.
      if (!w->alive || Ctx().focus != w) return 0;
      SetCapture(w);
      st.tracking = true;
      SetPressed(w, true);
      return 0;
    case WM_MOUSEMOVE:
      if (st.tracking) SetPressed(w, client.PtInRect(PointFromParam(lParam)));
      return 0;
    case WM_LBUTTONUP: {
      if (!st.tracking) return 0;
      st.tracking = false;
      const bool inside = client.PtInRect(PointFromParam(lParam));
      ReleaseCapture(w);
      SetPressed(w, false);
      // Last, with the hold and the look already cleared, because the command's handler may close
      // the dialog this button belongs to.
      if (inside) Click(w);
      return 0;
    }
    case kMsgCaptureLost:
      st.tracking = false;
      // Space may still be holding the button down, so losing the mouse alone does not raise it.
      if (!st.spaceDown) SetPressed(w, false);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && !(lParam & (kKeyCtrl | kKeyAlt))) {
        // Auto-repeat lands here again harmlessly, since SetPressed returns early when nothing
        // changes.
        st.spaceDown = true;
        SetPressed(w, true);
      }
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE && st.spaceDown) {
        st.spaceDown = false;
        SetPressed(w, false);
        Click(w);
      }
      return 0;
    case WM_SETFOCUS: Invalidate(w); return 0;
    case WM_KILLFOCUS:
      // Forgetting Space here means its later release does not click a button that has lost the
      // focus.
      st.spaceDown = false;
      if (!st.tracking) SetPressed(w, false);
      Invalidate(w);
      return 0;
    default: return 0;
  }
}

}  // namespace fw
