// The dialog manager: the keys a dialog handles before its focus sees them. Tab walks the
// tab stops in template order; Enter presses the focused push button, else the default push
// button, else sends IDOK; Esc sends IDCANCEL; Alt+Space opens the system menu; Alt+F4 closes.
#include "framework/ui/window.h"

namespace fw {
namespace {

bool IsTabStop(const Window* w) { return (w->style & WS_TABSTOP) && TakesFocus(w); }

Window* NextTabStop(Window* dialog, Window* from, bool backward) {
  const auto& c = dialog->children;
  const int n = static_cast<int>(c.size());
  int at = -1;
  for (int i = 0; i < n; ++i) {
    if (c[static_cast<size_t>(i)] == from) at = i;
  }
  for (int step = 1; step <= n; ++step) {
    int i = at < 0 ? (backward ? n - step : step - 1) : (backward ? at - step : at + step);
    i = ((i % n) + n) % n;
    if (IsTabStop(c[static_cast<size_t>(i)])) return c[static_cast<size_t>(i)];
  }
  return nullptr;
}

}  // namespace

void SendCommand(Window* dialog, int id, Window* from) {
  Send(dialog, WM_COMMAND, MAKEWPARAM(static_cast<UINT>(id), BN_CLICKED), reinterpret_cast<LPARAM>(from));
}

Window* CurrentDefaultButton(Window* dialog) {
  Window* f = Ctx().focus;
  if (f && f->alive && f->parent == dialog && IsPushButton(f)) return f;
  for (Window* child : dialog->children) {
    if (IsPushButton(child) && (child->style & 0x0F) == BS_DEFPUSHBUTTON) return child;
  }
  return nullptr;
}

bool DialogKey(Window* dialog, const Event& key) {
  if (dialog->kind != WindowKind::Dialog) return false;
  Context& c = Ctx();
  Window* focus = c.focus && c.focus->alive && c.focus->parent == dialog ? c.focus : nullptr;
  if (key.alt) {
    if (key.key == VK_SPACE) {
      Send(dialog, WM_SYSCOMMAND, SC_KEYMENU, VK_SPACE);
      return true;
    }
    if (key.key == VK_F4) {
      Send(dialog, WM_SYSCOMMAND, SC_CLOSE);
      return true;
    }
    return false;
  }
  switch (key.key) {
    case VK_TAB: {
      if (key.ctrl) return false;
      if (Window* next = NextTabStop(dialog, focus, key.shift)) {
        SetFocusWindow(next);
        if (next->kind == WindowKind::Edit) EditSelectAll(next);
      }
      return true;
    }
    case VK_RETURN: {
      if (focus && IsPushButton(focus)) {
        SendCommand(dialog, focus->id, focus);
        return true;
      }
      Window* def = CurrentDefaultButton(dialog);
      if (!def) {
        SendCommand(dialog, IDOK, nullptr);
      } else if (def->enabled()) {
        SendCommand(dialog, def->id, def);
      }
      return true;
    }
    case VK_ESCAPE:
      SendCommand(dialog, IDCANCEL, FindChild(dialog, IDCANCEL));
      return true;
    default:
      return false;
  }
}

}  // namespace fw
