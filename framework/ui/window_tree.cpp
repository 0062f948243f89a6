// Creating and destroying windows, and where each one lies: parent client coordinates for
// controls, the top-level framebuffer for drawing, the screen for the mouse. Dialog controls
// are stacked in template order, the first on top, as the tab order runs.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "framework/controls.h"
#include "framework/ui/window.h"

namespace fw {
namespace {

// Rectangles that do not overlap give an inverted result: 0..10 against 20..30 yields left 20 and
// right 10. It is replaced by the default rectangle, so callers never see a negative extent.
CRect Intersect(const CRect& a, const CRect& b) {
  CRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom));
  if (r.IsRectEmpty()) return CRect();
  return r;
}

// The visible part of w's ancestors' client areas, in top-level coordinates.
CRect AncestorClip(const Window* w) {
  const Window* top = w;
  while (top->parent) top = top->parent;
  // The clip starts as the whole framebuffer and each ancestor's client area narrows it. A
  // top-level window has no ancestors and keeps its full rectangle, which is what lets
  // WindowSurface reach the caption and border.
  CRect clip(0, 0, top->rect.Width(), top->rect.Height());
  for (const Window* p = w->parent; p; p = p->parent) {
    const CPoint o = ClientOriginInTop(p);
    clip = Intersect(clip, CRect(o.x, o.y, o.x + ClientWidth(p), o.y + ClientHeight(p)));
  }
  return clip;
}

std::unique_ptr<CWnd> MakeView(WindowKind kind) {
  switch (kind) {
    case WindowKind::Button: return std::make_unique<CButton>();
    case WindowKind::Edit: return std::make_unique<CEdit>();
    case WindowKind::ListBox: return std::make_unique<CListBox>();
    default: return std::make_unique<CWnd>();
  }
}

// Takes w and its descendants out of the thread's state without sending a message. The parent's
// child list and c.topLevels are left to DestroyWindowTree, so the recursion below never changes a
// children vector that is being walked.
void Unlink(Window* w) {
  Context& c = Ctx();
  if (c.focus == w) c.focus = nullptr;
  if (c.capture == w) c.capture = nullptr;
  if (c.flashing == w) c.flashing = nullptr;
  // invalidCount must equal the number of windows with invalid set, so a dying window has to give
  // its share back or the paint scan would never be skipped again.
  if (w->invalid) {
    w->invalid = false;
    --c.invalidCount;
  }
  KillAllTimers(w);
  // The view may serve another window by now, so its handle is cleared only while it still points
  // here.
  if (w->cwnd && w->cwnd->m_hWnd == w) w->cwnd->m_hWnd = nullptr;
  if (w->ownView) w->ownView->m_hWnd = nullptr;
  w->alive = false;
  if (w->parent) {
    // MarkReached writes through these pointers, so the entry must go before the memory does.
    // w->parent is never cleared, so top() still works for children unlinked after their parent is
    // marked dead.
    std::vector<Window::Area>& areas = w->top()->areas;
    areas.erase(std::remove_if(areas.begin(), areas.end(), [w](const Window::Area& a) { return a.window == w; }),
                areas.end());
  }
  for (Window* child : w->children) Unlink(child);
  for (Window* top : c.topLevels) {
    if (top->focusChild == w) top->focusChild = nullptr;
  }
  for (auto it = c.windows.begin(); it != c.windows.end(); ++it) {
    if (it->get() == w) {
      // Only ownership moves to c.dead; the address stays valid for handlers further up the stack
      // that still hold w. The erase invalidates the iterator, hence the break.
      c.dead.push_back(std::move(*it));
      c.windows.erase(it);
      break;
    }
  }
}

// Sends WM_DESTROY to the parent before its children, while all of them still have their handles
// and views.
void NotifyDestroy(Window* w) {
  Send(w, WM_DESTROY);
  // A handler may destroy controls, which edits w->children, so the walk uses a copy. Controls
  // that died on the way are skipped by the alive test; their memory is still held in c.dead.
  const std::vector<Window*> children = w->children;
  for (Window* child : children) {
    if (child->alive) NotifyDestroy(child);
  }
}

}  // namespace

// Case does not matter: "ListBox" and "LISTBOX" are the same class. Null and unrecognised names
// become Static.
WindowKind KindFromClassName(const char* className) {
  if (!className) return WindowKind::Static;
  if (strcasecmp(className, "BUTTON") == 0) return WindowKind::Button;
  if (strcasecmp(className, "EDIT") == 0) return WindowKind::Edit;
  if (strcasecmp(className, "LISTBOX") == 0) return WindowKind::ListBox;
  return WindowKind::Static;
}

Window* CreateControl(Window* parent, WindowKind kind, int id, const std::string& text,
                      const CRect& rect, DWORD style, DWORD exStyle) {
  Context& c = Ctx();
  auto owned = std::make_unique<Window>();
  Window* w = owned.get();
  w->context = &c;
  w->kind = kind;
  w->id = id;
  w->style = style | WS_CHILD;
  w->exStyle = exStyle;
  w->text = text;
  w->rect = rect;
  w->parent = parent;
  w->font = parent ? parent->top()->font : nullptr;
  w->ownView = MakeView(kind);
  w->ownView->m_hWnd = w;
  w->cwnd = w->ownView.get();
  // A fresh serial is higher than any handed out before on this thread, so a value remembered from
  // an earlier window cannot match this one.
  w->drawSerial = ++c.surfaceSerial;
  c.windows.push_back(std::move(owned));
  if (parent) {
    // children and childIds must grow and shrink together, because FindChild uses an index found
    // in one to read the other.
    parent->children.push_back(w);
    parent->childIds.push_back(id);
  }
  switch (kind) {
    case WindowKind::Edit: InitEditState(w); break;
    case WindowKind::ListBox: InitListBoxState(w); break;
    case WindowKind::Button: InitButtonState(w); break;
    default: break;
  }
  if (kind == WindowKind::Static && (style & SS_TYPEMASK) == SS_ICON) {
    // An icon static takes the icon's size, whatever the template said.
    if (!text.empty() && text[0] == '#') {
      // The digits after '#' are the resource number, so "#130" loads icon 130. Text of any other
      // form leaves bigIcon null.
      w->bigIcon = AfxGetApp()->LoadIcon(static_cast<UINT>(std::atoi(text.c_str() + 1)));
    }
    // The 32 pixels are for the client area and the edge is added outside it: a sunken icon
    // static, with 2 pixels on each side, becomes 36 x 36.
    const CRect insets = NonClientInsets(w);
    w->rect.right = w->rect.left + 32 + insets.left + insets.right;
    w->rect.bottom = w->rect.top + 32 + insets.top + insets.bottom;
  }
  if (parent) {
    // The area is recorded only now because the icon case above may have changed the size, and
    // nothing updates the entry afterwards.
    const CPoint corner = WindowOriginInTop(w);
    w->top()->areas.push_back({w, CRect(corner.x, corner.y, corner.x + w->rect.Width(), corner.y + w->rect.Height())});
  }
  Invalidate(w);
  return w;
}

Window* CreateTopLevel(WindowKind kind, CWnd* cwnd, Window* owner, const std::string& text,
                       int clientWidth, int clientHeight, DWORD style, DWORD exStyle,
                       const Font* font, const CPoint* screenPos) {
  Context& c = Ctx();
  auto owned = std::make_unique<Window>();
  Window* w = owned.get();
  w->context = &c;
  w->kind = kind;
  // WS_VISIBLE is dropped whatever the caller passed, so the window starts hidden and has to be
  // shown explicitly.
  w->style = style & ~(WS_VISIBLE | WS_CHILD);
  w->exStyle = exStyle;
  w->text = text;
  w->owner = owner;
  w->font = font;
  // The framework's view must exist before AttachView runs, since that compares against it, and a
  // later detach falls back to it.
  w->ownView = std::make_unique<CWnd>();
  w->ownView->m_hWnd = w;
  if (cwnd) {
    AttachView(w, cwnd);
  } else {
    w->cwnd = w->ownView.get();
  }
  // The insets depend on kind and style, which are therefore set first. With a 3 pixel frame and a
  // caption, a 200 x 100 client area gives a window of 206 x 125. The minimum of 1 keeps the
  // framebuffer from being empty.
  const CRect insets = NonClientInsets(w);
  const int width = std::max(1, clientWidth + insets.left + insets.right);
  const int height = std::max(1, clientHeight + insets.top + insets.bottom);
  w->rect = CRect(0, 0, width, height);
  const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height);
  w->pixels = TakeFramebuffer(c, size);
  // Recycled storage holds old pixels and may have another length; assign sets the exact size and
  // fills it with grey, without allocating when the capacity is enough.
  w->pixels.assign(size, 0x00C0C0C0);
  w->drawSerial = ++c.surfaceSerial;
  w->areas.push_back({w, w->rect});
  Backend* b = CurrentBackend();
  if (screenPos) {
    w->screenX = screenPos->x;
    w->screenY = screenPos->y;
  } else {
    const CRect area = WorkArea();
    w->screenX = area.left + (area.Width() - width) / 2;
    w->screenY = area.top + (area.Height() - height) / 2;
  }
  c.windows.push_back(std::move(owned));
  c.topLevels.push_back(w);
  if (b) {
    w->backendId = b->createWindow(width, height, w->screenX, w->screenY, text);
    // The owner may be a control, but only top-level windows have a backend window, so the link is
    // made to its top.
    if (owner && owner->top()->backendId) {
      b->setOwner(w->backendId, owner->top()->backendId,
                  kind == WindowKind::Menu ? OwnedRole::PopupMenu : OwnedRole::Dialog);
    }
    UpdateDragArea(w);
  }
  w->frameInvalid = true;
  Invalidate(w);
  return w;
}

// Null or an already dead window is a no-op, so a repeated call does nothing.
void DestroyWindowTree(Window* w, bool notify) {
  if (!w || !w->alive) return;
  Context& c = Ctx();
  // Windows owned by this one go first, as their owner cannot outlive them.
  for (;;) {
    // The recursive call changes c.topLevels, so each pass searches afresh. The last match wins,
    // which takes the owned window nearest the front first.
    Window* ownedWindow = nullptr;
    for (Window* t : c.topLevels) {
      if (t->owner == w && t->alive) ownedWindow = t;
    }
    if (!ownedWindow) break;
    DestroyWindowTree(ownedWindow, notify);
  }
  if (notify) {
    NotifyDestroy(w);
    // A WM_DESTROY handler may itself have destroyed w; that nested call has then done all the
    // work below.
    if (!w->alive) return;
  }
  Window* parent = w->parent;
  const CRect where = w->rect;
  const bool wasActive = c.active == w;
  Unlink(w);
  if (parent) {
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), w), siblings.end());
    // The ids are rebuilt from the remaining siblings so that both lists keep matching index for
    // index.
    parent->childIds.clear();
    for (const Window* sibling : siblings) parent->childIds.push_back(sibling->id);
    if (parent->alive) InvalidateRect(parent, where);
    return;
  }
  c.topLevels.erase(std::remove(c.topLevels.begin(), c.topLevels.end(), w), c.topLevels.end());
  // Owned windows were destroyed before the notification, so one found here was made by a
  // WM_DESTROY handler. Its owner pointer is cleared because w will be freed.
  for (Window* t : c.topLevels) {
    if (t->owner == w) t->owner = nullptr;
  }
  if (w->backendId) {
    if (Backend* b = CurrentBackend()) b->destroyWindow(w->backendId);
    w->backendId = 0;
  }
  // By now w is out of c.topLevels and marked dead, but c.dead still holds its memory, so it can
  // be passed on.
  if (wasActive) {
    c.active = nullptr;
    ActivateNext(w);
  }
}

void AttachView(Window* w, CWnd* cwnd) {
  if (!w) return;
  CWnd* view = cwnd ? cwnd : w->ownView.get();
  if (w->cwnd == view) {
    view->m_hWnd = w;
    return;
  }
  // The framework's own view keeps its handle to w even while another view receives the messages.
  // That is why switching back to it, here or for the other window below, needs only cwnd to
  // change.
  if (w->cwnd && w->cwnd != w->ownView.get()) w->cwnd->m_hWnd = nullptr;
  // A view serves one window: leaving another, that one gets its own view back.
  if (view->m_hWnd && view->m_hWnd != w && view->m_hWnd->alive && view->m_hWnd->cwnd == view) {
    Window* other = view->m_hWnd;
    other->cwnd = other->ownView.get();
  }
  w->cwnd = view;
  view->m_hWnd = w;
}

CRect NonClientInsets(const Window* w) {
  if (w->topLevel()) {
    if (w->kind == WindowKind::Menu) return CRect();
    const int frame = (w->style & (DS_MODALFRAME | WS_CAPTION)) ? 3 : ((w->style & WS_BORDER) ? 1 : 0);
    const int caption = HasCaption(w) ? 19 : 0;
    return CRect(frame, frame + caption, frame, frame);
  }
  const bool sunkenStatic = w->kind == WindowKind::Static && (w->style & SS_SUNKEN);
  // In a dialog with the 3D look a bordered edit or list box wears the sunken client edge.
  const bool borderedField = (w->kind == WindowKind::Edit || w->kind == WindowKind::ListBox) &&
                             (w->style & WS_BORDER);
  // The wider edge wins when several styles apply. WS_BORDER alone gives an edit 2 pixels but a
  // button 1.
  int e = 0;
  if ((w->exStyle & WS_EX_CLIENTEDGE) || sunkenStatic || borderedField) {
    e = 2;
  } else if ((w->exStyle & WS_EX_STATICEDGE) || (w->style & WS_BORDER)) {
    e = 1;
  }
  return CRect(e, e, e, e);
}

int ClientWidth(const Window* w) {
  const CRect i = NonClientInsets(w);
  // A control narrower than its edges would come out negative: 3 pixels wide with 2 on each side
  // gives -1, returned as 0.
  return std::max(0, w->rect.Width() - i.left - i.right);
}

int ClientHeight(const Window* w) {
  const CRect i = NonClientInsets(w);
  return std::max(0, w->rect.Height() - i.top - i.bottom);
}

// This and ClientOriginInTop call each other up the parent chain until the top-level window ends
// it at (0, 0). In a dialog with insets (3, 22), a control at (10, 20) has its window corner at
// (13, 42), and with a 2 pixel edge its client corner at (15, 44).
CPoint WindowOriginInTop(const Window* w) {
  if (!w->parent) return CPoint(0, 0);
  const CPoint p = ClientOriginInTop(w->parent);
  return CPoint(p.x + w->rect.left, p.y + w->rect.top);
}

CPoint ClientOriginInTop(const Window* w) {
  const CPoint o = WindowOriginInTop(w);
  const CRect i = NonClientInsets(w);
  return CPoint(o.x + i.left, o.y + i.top);
}

namespace {

// Gives every window of the framebuffer whose whole rectangle (frame included) meets clip the
// serial, so a window is marked whenever anything could have drawn into it.
void MarkReached(Window* top, const CRect& clip, std::uint64_t serial) {
  for (const Window::Area& a : top->areas) {
    // Right and bottom are exclusive, so rectangles that merely touch do not count as meeting.
    if (a.rect.left < clip.right && clip.left < a.rect.right && a.rect.top < clip.bottom && clip.top < a.rect.bottom)
      a.window->drawSerial = serial;
  }
}

// A view into w's top-level framebuffer with its origin at o (framebuffer coordinates),
// clipped to a width x height area there and to w's ancestors; all of it counts as drawn
// into unless the caller notes what it draws itself.
Surface SurfaceAt(Window* w, CPoint o, int width, int height, bool noteWhole = true) {
  Window* top = w->top();
  Surface s;
  // The surface borrows the framebuffer's memory, so it must not outlive the top-level window or
  // any reallocation of pixels.
  s.pixels = top->pixels.data();
  s.stride = top->rect.Width();
  s.width = top->rect.Width();
  s.height = top->rect.Height();
  s.originX = o.x;
  s.originY = o.y;
  // Clipping does not move the origin: drawing coordinates still count from o when an ancestor
  // cuts off that corner.
  s.clip = Intersect(AncestorClip(w), CRect(o.x, o.y, o.x + width, o.y + height));
  // A view with an empty clip can change no pixel, so it uses no serial, marks no window and notes
  // no drawn area.
  if (!s.clip.IsRectEmpty()) {
    MarkReached(top, s.clip, ++w->context->surfaceSerial);
    if (noteWhole) {
      Backend* b = CurrentBackend();
      if (b && b->usesChangedAreas()) NoteDrawn(&top->drawn, s.clip);
    }
  }
  return s;
}

}  // namespace

Surface ClientSurface(Window* w, bool noteWhole) {
  return SurfaceAt(w, ClientOriginInTop(w), ClientWidth(w), ClientHeight(w), noteWhole);
}

Surface WindowSurface(Window* w) { return SurfaceAt(w, WindowOriginInTop(w), w->rect.Width(), w->rect.Height()); }

CPoint ScreenPosition(Window* top) {
  if (Backend* b = CurrentBackend(); b && top->backendId) {
    // The stored position is refreshed from the backend on every call; without a backend window
    // the last stored one is the answer.
    b->windowPosition(top->backendId, &top->screenX, &top->screenY);
  }
  return CPoint(top->screenX, top->screenY);
}

CPoint EventOnScreen(Window* top, const Event& e) {
  if (e.onScreen) return e.screen;
  const CPoint o = ScreenPosition(top);
  return CPoint(o.x + e.x, o.y + e.y);
}

CRect WorkArea() {
  Backend* b = CurrentBackend();
  return b ? b->workArea() : CRect(0, 0, 1024, 768);
}

void CentreWindow(Window* top, Window* over) {
  const CRect area = WorkArea();
  CRect around = area;
  if (over && over->alive && over->topLevel() && over->visible()) {
    const CPoint o = ScreenPosition(over);
    around = CRect(o.x, o.y, o.x + over->rect.Width(), o.y + over->rect.Height());
  }
  const int width = top->rect.Width();
  const int height = top->rect.Height();
  // Too big for the work area, it shows its top-left part: the caption stays reachable.
  const int x = std::max(area.left, std::min(around.left + (around.Width() - width) / 2, area.right - width));
  // The lower limit is applied last so that it wins. A window 800 high in a work area of 0..768
  // centres at -16, the bottom limit makes that -32, and the outer max returns 0.
  const int y = std::max(area.top, std::min(around.top + (around.Height() - height) / 2, area.bottom - height));
  top->screenX = x;
  top->screenY = y;
  if (Backend* b = CurrentBackend(); b && top->backendId) b->moveWindow(top->backendId, x, y);
}

Window* MouseTarget(Window* dialog, CPoint client) {
  for (Window* child : dialog->children) {
    if (!child->visible() || !child->rect.PtInRect(client)) continue;
    // Statics let the mouse through to whatever lies below them, in the end the dialog.
    if (child->kind == WindowKind::Static) continue;
    // The first hit in template order is the topmost control. A disabled one still ends the
    // search, so the press goes to the dialog and not to a control underneath.
    return child->enabled() ? child : nullptr;
  }
  return nullptr;
}

// With duplicate ids the first control in template order is found. A null parent gives nullptr.
Window* FindChild(const Window* parent, int id) {
  if (!parent) return nullptr;
  const std::vector<int>& ids = parent->childIds;
  for (size_t k = 0; k < ids.size(); ++k) {
    if (ids[k] == id) return parent->children[k];
  }
  return nullptr;
}

LRESULT KindProc(Window* w, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (w->kind) {
    case WindowKind::Dialog: return DialogProc(w, message, wParam, lParam);
    case WindowKind::Button: return ButtonProc(w, message, wParam, lParam);
    case WindowKind::Edit: return EditProc(w, message, wParam, lParam);
    case WindowKind::ListBox: return ListBoxProc(w, message, wParam, lParam);
    case WindowKind::Static: return StaticProc(w, message, wParam, lParam);
    case WindowKind::Menu: return MenuProc(w, message, wParam, lParam);
  }
  return 0;
}

}  // namespace fw
