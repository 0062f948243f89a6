// What a dialog window does by default: its face-coloured background (controls are left
// alone), its icons, and the system commands that reach default processing: close becomes
// WM_CLOSE and then IDCANCEL, the keyboard and mouse open the system menu, move moves the window
// by keyboard and mouse.
#include "framework/draw/classic_look.h"
#include "framework/ui/window.h"

namespace fw {
namespace {

// Fills r with colour except where visible controls lie, row by row in spans.
void FillAroundChildren(Window* w, const CRect& r, COLORREF color) {
  const Surface s = ClientSurface(w);
  std::vector<const Window*> covers;
  for (const Window* child : w->children) {
    if (child->visible()) covers.push_back(child);
  }
  for (int y = r.top; y < r.bottom; ++y) {
    int x = r.left;
    while (x < r.right) {
      int spanEnd = r.right;
      bool covered = false;
      for (const Window* child : covers) {
        const CRect& c = child->rect;
        if (y < c.top || y >= c.bottom || c.right <= x || c.left >= spanEnd) continue;
        if (c.left <= x) {
          covered = true;
          x = c.right;
          break;
        }
        spanEnd = c.left;
      }
      if (covered) continue;
      FillRect(s, CRect(x, y, spanEnd, y + 1), color);
      x = spanEnd;
    }
  }
}

void SetWindowIcon(Window* w, WPARAM which, HICON icon) {
  if (which == ICON_BIG) {
    w->bigIcon = icon;
    if (Backend* b = CurrentBackend(); b && w->backendId && icon) b->setIcon(w->backendId, IconImage(icon, 32));
  } else {
    w->smallIcon = icon;
  }
  // The icon is no part of the caption that drags.
  UpdateDragArea(w);
  InvalidateFrame(w);
}

}  // namespace

LRESULT DialogProc(Window* w, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      FillAroundChildren(w, w->paintRect, kFace);
      w->top()->dirty = true;
      return 0;
    case WM_ICONERASEBKGND:
      FillRect(ClientSurface(w), CRect(0, 0, ClientWidth(w), ClientHeight(w)), kFace);
      w->dirty = true;
      return 1;
    case WM_SETICON: {
      HICON previous = wParam == ICON_BIG ? w->bigIcon : w->smallIcon;
      SetWindowIcon(w, wParam, reinterpret_cast<HICON>(lParam));
      return reinterpret_cast<LRESULT>(previous);
    }
    case WM_QUERYDRAGICON: return reinterpret_cast<LRESULT>(w->bigIcon);
    case WM_SYSCOMMAND:
      switch (static_cast<UINT>(wParam) & 0xFFF0) {
        case SC_CLOSE: Send(w, WM_CLOSE); break;
        case SC_KEYMENU: {
          const CPoint at = ScreenPosition(w);
          const CRect icon = CaptionIconRect(w);
          TrackSystemMenu(w, at.x + icon.left, at.y + CaptionRect(w).bottom, true);
          break;
        }
        case kScMouseMenu: {
          const CPoint p = PointFromParam(lParam);
          TrackSystemMenu(w, p.x, p.y, false);
          break;
        }
        case SC_MOVE: TrackKeyboardMove(w); break;
        default: break;  // size and the rest: nothing to do in a fixed dialog
      }
      return 0;
    case WM_CLOSE:
      SendCommand(w, IDCANCEL, FindChild(w, IDCANCEL));
      return 0;
    default: return 0;
  }
}

}  // namespace fw
