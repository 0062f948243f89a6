// List boxes: items in sorted order (LBS_SORT, byte-wise on the UTF-8 text), one selection,
// LBN_SELCHANGE and LBN_DBLCLK to the dialog with LBS_NOTIFY, keys and the wheel to scroll,
// and the classic vertical scroll bar (arrows, track, proportional thumb) when the items do
// not fit.
#include <algorithm>

#include "framework/controls.h"
#include "framework/draw/classic_look.h"
#include "framework/ui/window.h"

namespace fw {
namespace {

// Window messages reach ListBoxProc, which paints, presses, drags or handles keys, while the
// CListBox methods edit the same ListState from the program's side. Mouse and key choices go
// through ChooseRow, which may notify the parent; scrolling goes through SetTop; the CListBox
// methods change the selection without a notification. The scroll bar is no window of its own:
// Geometry works out its parts anew from the client size, the item count and the top row, for
// painting and hit tests alike. InitListBoxState has to run first, since the rest reads its state
// through the window.
constexpr int kScrollWidth = 16;
constexpr int kWheelLines = 3;

struct ListState : ControlState {
  std::vector<std::string> items;
  int sel = -1;
  int caret = 0;  // the item with the focus mark
  int top = 0;    // first item shown
  bool selecting = false;
  bool draggingThumb = false;
  // Distance from the thumb's top edge to the cursor at the press. Drag subtracts it so that the
  // thumb does not jump to the cursor.
  int thumbGrab = 0;
  int pressedArrow = 0;  // -1 up, 1 down while the mouse holds an arrow
  std::uint64_t lastClick = 0;
  int lastClickItem = -1;  // -1: the next click cannot be the second of a double click
};

// The cast is unchecked, so the window must be a list box with its state in place.
ListState& ListStateOf(Window* w) { return static_cast<ListState&>(*w->state); }

int ItemHeight(const Window* w) { return std::max(1, w->font ? w->font->height() : 13); }
int Count(Window* w) { return static_cast<int>(ListStateOf(w).items.size()); }
// Whole rows only, and at least 1, so that paging and the thumb size work in a box lower than one
// item.
int FullRows(Window* w) { return std::max(1, ClientHeight(w) / ItemHeight(w)); }
bool ShowsScrollBar(Window* w) { return (w->style & WS_VSCROLL) && Count(w) > FullRows(w); }
int MaxTop(Window* w) { return std::max(0, Count(w) - FullRows(w)); }
int ItemsWidth(Window* w) { return ClientWidth(w) - (ShowsScrollBar(w) ? kScrollWidth : 0); }

struct ScrollGeometry {
  CRect up, down, track, thumb;
};

// Example: a client 130 high with 13 pixel items shows 10 rows. With 40 items the arrows take 16
// each, the track is 98 high and the thumb 98 * 10 / 40 = 24. At top row 15 of at most 30 the
// thumb starts at 16 + 74 * 15 / 30 = 53.
ScrollGeometry Geometry(Window* w) {
  ScrollGeometry g;
  const int cw = ClientWidth(w);
  const int ch = ClientHeight(w);
  // In a low box the two arrows share the height: at 20 pixels each gets 10 and the track is
  // empty.
  const int arrow = std::min(kScrollWidth, ch / 2);
  g.up = CRect(cw - kScrollWidth, 0, cw, arrow);
  g.down = CRect(cw - kScrollWidth, ch - arrow, cw, ch);
  g.track = CRect(cw - kScrollWidth, arrow, cw, ch - arrow);
  const int trackHeight = g.track.Height();
  const int count = std::max(1, Count(w));
  int thumb = std::max(8, trackHeight * FullRows(w) / count);
  // This comes after the minimum of 8, so a track shorter than that is filled by the thumb and
  // never overrun.
  if (thumb > trackHeight) thumb = trackHeight;
  const int maxTop = MaxTop(w);
  const int y = g.track.top + (maxTop > 0 ? (trackHeight - thumb) * ListStateOf(w).top / maxTop : 0);
  g.thumb = CRect(g.track.left, y, g.track.right, y + thumb);
  return g;
}

void SetTop(Window* w, int top) {
  ListState& st = ListStateOf(w);
  // Callers may pass any row, even a negative one; the clamp here keeps the last page full.
  top = std::max(0, std::min(top, MaxTop(w)));
  if (top == st.top) return;
  st.top = top;
  Invalidate(w);
}

void EnsureVisible(Window* w, int index) {
  ListState& st = ListStateOf(w);
  if (index < 0) return;
  if (index < st.top) SetTop(w, index);
  // Scrolls just far enough to make the row the last full one: with 10 rows from top 0, index 12
  // gives top 3.
  if (index >= st.top + FullRows(w)) SetTop(w, index - FullRows(w) + 1);
}

void Notify(Window* w, UINT code) {
  if ((w->style & LBS_NOTIFY) && w->parent) {
    Send(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<UINT>(w->id), code), reinterpret_cast<LPARAM>(w));
  }
}

// Selection by the user: notifies the dialog when it changed.
void ChooseRow(Window* w, int index) {
  ListState& st = ListStateOf(w);
  if (Count(w) == 0) return;
  // Out of range rows mean the nearest end, which the paging keys and a drag past the edge rely
  // on.
  index = std::max(0, std::min(index, Count(w) - 1));
  st.caret = index;
  EnsureVisible(w, index);
  Invalidate(w);
  // Caret and view are already updated here, so choosing the selected row again still scrolls it
  // into view but sends nothing.
  if (st.sel == index) return;
  st.sel = index;
  // Comes last because the dialog's handler runs inside this call and may change the list or
  // destroy the window.
  Notify(w, LBN_SELCHANGE);
}

void DrawArrow(const Surface& s, const CRect& r, bool up, bool pressed, bool enabled) {
  FillRect(s, r, kFace);
  if (pressed) {
    FrameRect(s, r, kShadow);
  } else {
    RaisedButtonEdge(s, r);
  }
  // A solid triangle 7 wide and 4 high, centred.
  const int cx = r.left + (r.Width() - 7) / 2 + (pressed ? 1 : 0);
  const int cy = r.top + (r.Height() - 4) / 2 + (pressed ? 1 : 0);
  for (int row = 0; row < 4; ++row) {
    // Row 0 is the one pixel tip and row 3 the 7 pixel base; the down arrow counts its rows from
    // the bottom.
    const int y = up ? cy + row : cy + 3 - row;
    const int half = row;
    if (!enabled) FillRect(s, CRect(cx + 3 - half + 1, y + 1, cx + 4 + half + 1, y + 2), kHighlightEdge);
    FillRect(s, CRect(cx + 3 - half, y, cx + 4 + half, y + 1), enabled ? kText : kShadow);
  }
}

void PaintScrollBar(Window* w, const Surface& s) {
  const ScrollGeometry g = Geometry(w);
  const ListState& st = ListStateOf(w);
  // The track is the classic dither of white and face.
  for (int y = g.track.top; y < g.track.bottom; ++y) {
    for (int x = g.track.left; x < g.track.right; ++x) {
      SetPixel(s, x, y, ((x + y) & 1) ? kFace : kHighlightEdge);
    }
  }
  const bool enabled = w->enabled();
  DrawArrow(s, g.up, true, st.pressedArrow == -1, enabled);
  DrawArrow(s, g.down, false, st.pressedArrow == 1, enabled);
  if (g.track.Height() >= 8) {
    FillRect(s, g.thumb, kFace);
    RaisedButtonEdge(s, g.thumb);
  }
}

void PaintList(Window* w) {
  ListState& st = ListStateOf(w);
  PaintControlEdge(w);
  const Surface s = ClientSurface(w);
  const int width = ItemsWidth(w);
  const int height = ClientHeight(w);
  FillRect(s, CRect(0, 0, width, height), w->enabled() ? kWindowBack : kFace);
  const int h = ItemHeight(w);
  const Surface items = ClippedClient(w, CRect(0, 0, width, height));
  const bool focused = Ctx().focus == w;
  // Runs until the client's lower edge, so a partly visible last row is drawn too, cut off by the
  // clipped surface.
  for (int i = st.top, y = 0; i < Count(w) && y < height; ++i, y += h) {
    const bool selected = i == st.sel;
    if (selected) FillRect(items, CRect(0, y, width, y + h), kSelectionBack);
    if (w->font) {
      const COLORREF color = !w->enabled() ? kShadow : (selected ? kSelectionText : kText);
      w->font->draw(ClippedClient(w, CRect(0, y, width, y + h)), 2, y, st.items[static_cast<size_t>(i)], color);
    }
  }
  // The extra row counts the partly visible one below the full rows.
  if (focused && st.caret >= st.top && st.caret < st.top + FullRows(w) + 1) {
    const int y = (st.caret - st.top) * h;
    DottedFocusRect(items, CRect(0, y, width, y + h));
  }
  if (ShowsScrollBar(w)) PaintScrollBar(w, s);
}

void Press(Window* w, CPoint p) {
  ListState& st = ListStateOf(w);
  SetFocusWindow(w);
  // Moving the focus can run handlers, which may close this window or put the focus elsewhere; the
  // press is then dropped.
  if (!w->alive || Ctx().focus != w) return;
  if (ShowsScrollBar(w) && p.x >= ItemsWidth(w)) {
    const ScrollGeometry g = Geometry(w);
    if (g.up.PtInRect(p)) {
      st.pressedArrow = -1;
      SetTop(w, st.top - 1);
    } else if (g.down.PtInRect(p)) {
      st.pressedArrow = 1;
      SetTop(w, st.top + 1);
    } else if (g.thumb.PtInRect(p)) {
      st.draggingThumb = true;
      st.thumbGrab = p.y - g.thumb.top;
    } else if (p.y < g.thumb.top) {
      SetTop(w, st.top - FullRows(w));
    } else {
      SetTop(w, st.top + FullRows(w));
    }
    // With the capture, the moves and the release arrive here even when the cursor leaves the box,
    // so EndDrag gets its turn.
    SetCapture(w);
    Invalidate(w);
    return;
  }
  const int index = st.top + p.y / ItemHeight(w);
  if (index < 0 || index >= Count(w)) return;
  const std::uint64_t now = Now();
  const bool doubleClick = index == st.lastClickItem && now - st.lastClick <= kDoubleClickMs;
  ChooseRow(w, index);
  // The selection handler may have destroyed the window.
  if (!w->alive) return;
  st.lastClick = now;
  // Three quick clicks on row 3 store 3, then -1, then 3 again, so the third starts a new pair.
  // This is stored before LBN_DBLCLK is sent, as that handler may close the dialog.
  st.lastClickItem = doubleClick ? -1 : index;
  if (doubleClick) {
    Notify(w, LBN_DBLCLK);
    return;
  }
  st.selecting = true;
  SetCapture(w);
}

void Drag(Window* w, CPoint p) {
  ListState& st = ListStateOf(w);
  if (st.draggingThumb) {
    const ScrollGeometry g = Geometry(w);
    const int travel = g.track.Height() - g.thumb.Height();
    // The inverse of the thumb position in Geometry, rounded to the nearest row: with 74 pixels of
    // travel and 30 as the highest top, an offset of 37 gives (37 * 30 + 37) / 74 = 15. Without
    // travel the thumb fills the track, and dividing would fail.
    if (travel > 0) SetTop(w, ((p.y - st.thumbGrab - g.track.top) * MaxTop(w) + travel / 2) / travel);
  } else if (st.selecting) {
    // Above the box the row before the first shown is chosen, so each further move scrolls up by
    // one; below it, ChooseRow scrolls down likewise.
    const int index = st.top + (p.y < 0 ? -1 : p.y / ItemHeight(w));
    ChooseRow(w, index);
  }
}

void ListKey(Window* w, UINT key) {
  ListState& st = ListStateOf(w);
  // Without a selection, Up and Down choose the caret row itself, and paging counts from the row
  // before it.
  const int from = st.sel < 0 ? st.caret - 1 : st.sel;
  switch (key) {
    case VK_UP: ChooseRow(w, st.sel < 0 ? st.caret : from - 1); break;
    case VK_DOWN: ChooseRow(w, st.sel < 0 ? st.caret : from + 1); break;
    // A page is one row less than fits: with 10 rows, Page Down from row 4 goes to row 13, or to
    // the last item if there are fewer.
    case VK_PRIOR: ChooseRow(w, from - (FullRows(w) - 1)); break;
    case VK_NEXT: ChooseRow(w, from + (FullRows(w) - 1)); break;
    case VK_HOME: ChooseRow(w, 0); break;
    case VK_END: ChooseRow(w, Count(w) - 1); break;
    default: break;
  }
}

void EndDrag(Window* w) {
  ListState& st = ListStateOf(w);
  st.selecting = false;
  st.draggingThumb = false;
  if (st.pressedArrow != 0) {
    st.pressedArrow = 0;
    Invalidate(w);
  }
}

}  // namespace

void InitListBoxState(Window* w) { w->state = std::make_unique<ListState>(); }

LRESULT ListBoxProc(Window* w, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: PaintList(w); return 0;
    case WM_LBUTTONDOWN: Press(w, PointFromParam(lParam)); return 0;
    case WM_MOUSEMOVE: Drag(w, PointFromParam(lParam)); return 0;
    case WM_LBUTTONUP:
      // Both this and a lost capture end the drag; a second call finds nothing left to reset.
      EndDrag(w);
      ReleaseCapture(w);
      return 0;
    case kMsgCaptureLost: EndDrag(w); return 0;
    case WM_MOUSEWHEEL: {
      // The high word is signed, as turning towards the user gives negative values. A value of 240
      // is 2 steps and scrolls up 6 rows.
      const int steps = static_cast<short>(HIWORD(wParam)) / 120;
      SetTop(w, ListStateOf(w).top - steps * kWheelLines);
      return 0;
    }
    case WM_KEYDOWN: ListKey(w, static_cast<UINT>(wParam)); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: Invalidate(w); return 0;
    default: return 0;
  }
}

}  // namespace fw

namespace {
// Null for a view without a live list box window. The check of the kind is what makes the cast in
// ListStateOf valid for the methods below.
fw::Window* ListWindow(const CWnd* view) {
  fw::Window* w = view->m_hWnd;
  return w && w->alive && w->kind == fw::WindowKind::ListBox ? w : nullptr;
}
}  // namespace

int CListBox::AddString(LPCTSTR text) {
  fw::Window* w = ListWindow(this);
  if (!w) return LB_ERR;
  auto& st = fw::ListStateOf(w);
  const std::string item = text ? text : "";
  auto at = st.items.end();
  // An item equal to others goes after them.
  if (w->style & LBS_SORT) at = std::upper_bound(st.items.begin(), st.items.end(), item);
  // Taken before the insertion, which invalidates the iterator.
  const int index = static_cast<int>(at - st.items.begin());
  st.items.insert(at, item);
  // Keeps the same item selected: with A and C and C selected at 1, adding B at 1 moves the
  // selection to 2. No selection is -1 and stays so.
  if (st.sel >= index) ++st.sel;
  fw::Invalidate(w);
  return index;
}

int CListBox::DeleteString(UINT nIndex) {
  fw::Window* w = ListWindow(this);
  if (!w) return LB_ERR;
  auto& st = fw::ListStateOf(w);
  const int index = static_cast<int>(nIndex);
  // Compared unsigned, so a -1 passed by the caller is out of range too.
  if (nIndex >= st.items.size()) return LB_ERR;
  st.items.erase(st.items.begin() + index);
  if (st.sel == index) {
    st.sel = -1;
  } else if (st.sel > index) {
    --st.sel;
  }
  const int count = static_cast<int>(st.items.size());
  if (st.caret >= count) st.caret = std::max(0, count - 1);
  // Needs the new count: with 12 items, 10 rows and top 2, a deletion leaves 1 as the highest top.
  st.top = std::max(0, std::min(st.top, fw::MaxTop(w)));
  fw::Invalidate(w);
  return count;
}

int CListBox::GetCount() const {
  fw::Window* w = ListWindow(this);
  return w ? static_cast<int>(fw::ListStateOf(w).items.size()) : LB_ERR;
}

// Returns the length in bytes of the UTF-8 text, not in characters; on failure the caller's string
// is emptied.
int CListBox::GetText(int nIndex, CString& text) const {
  fw::Window* w = ListWindow(this);
  if (!w || nIndex < 0 || nIndex >= static_cast<int>(fw::ListStateOf(w).items.size())) {
    text.Empty();
    return LB_ERR;
  }
  const std::string& item = fw::ListStateOf(w).items[static_cast<size_t>(nIndex)];
  text = CString(item);
  return static_cast<int>(item.size());
}

int CListBox::GetCurSel() const {
  fw::Window* w = ListWindow(this);
  return w ? fw::ListStateOf(w).sel : LB_ERR;
}

int CListBox::SetCurSel(int nSelect) {
  fw::Window* w = ListWindow(this);
  if (!w) return LB_ERR;
  auto& st = fw::ListStateOf(w);
  const int count = static_cast<int>(st.items.size());
  if (nSelect < 0 || nSelect >= count) {
    // Out of range (and -1, which only clears) answers LB_ERR, as the classic control does.
    st.sel = -1;
    fw::Invalidate(w);
    return LB_ERR;
  }
  st.sel = nSelect;
  st.caret = nSelect;
  fw::EnsureVisible(w, nSelect);
  fw::Invalidate(w);
  return nSelect;
}

void CListBox::ResetContent() {
  fw::Window* w = ListWindow(this);
  if (!w) return;
  auto& st = fw::ListStateOf(w);
  st.items.clear();
  st.sel = -1;
  st.caret = 0;
  st.top = 0;
  fw::Invalidate(w);
}
