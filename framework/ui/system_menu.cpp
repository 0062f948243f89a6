// The system menu: "移動" and "閉じる" plus what the program appended, shown as a popup of its
// own that the mouse and the keyboard drive (arrows, Enter, Esc, mnemonics). The chosen item
// reaches the window as WM_SYSCOMMAND once the popup is gone. A double click on the caption
// icon, whose first press opened the menu, chooses 閉じる.
#include <algorithm>

#include "framework/draw/classic_look.h"
#include "framework/ui/window.h"

// Keeps a window's system menu and runs it as a modal popup. SystemMenu builds the menu on first
// use, and TrackSystemMenu copies its items into a MenuState, shows the popup and pumps messages
// until that state is done. Meanwhile MenuProc turns mouse and key messages into changes of hot,
// chosen and done. The result is read before the popup is destroyed and sent to the owner
// afterwards.
CMenu::CMenu() = default;
CMenu::~CMenu() = default;

BOOL CMenu::AppendMenu(UINT nFlags, UINT nIDNewItem, LPCTSTR lpszNewItem) {
  const bool separator = (nFlags & MF_SEPARATOR) != 0;
  // A separator gets id 0 and its text argument is not read, so that pointer may be null.
  m_items.push_back(Item{nFlags, separator ? 0u : nIDNewItem, CString(separator ? "" : lpszNewItem)});
  return TRUE;
}

int CMenu::GetMenuItemCount() const { return static_cast<int>(m_items.size()); }

UINT CMenu::GetMenuItemID(int nPos) const {
  if (nPos < 0 || nPos >= GetMenuItemCount()) return static_cast<UINT>(-1);
  return m_items[static_cast<size_t>(nPos)].id;
}

namespace fw {
namespace {

constexpr int kBorder = 3;
constexpr int kSeparatorHeight = 9;
constexpr int kTextLeft = 18;
constexpr int kTextRight = 18;
constexpr int kAcceleratorGap = 16;

struct MenuState : ControlState {
  std::vector<CMenu::Item> items;
  // Index of the highlighted item, or -1 for none. SetHot keeps it off separators and disabled
  // items.
  int hot = -1;
  bool done = false;
  // Stays 0 when the menu is dismissed, and TrackSystemMenu then sends nothing.
  UINT chosen = 0;
  bool altHeld = false;  // opened by Alt+Space and that Alt not yet released
};

// The cast is unchecked, so w must be a menu popup whose state is already attached.
MenuState& MenuStateOf(Window* w) { return static_cast<MenuState&>(*w->state); }

bool IsSeparator(const CMenu::Item& item) { return (item.flags & MF_SEPARATOR) != 0; }
bool Selectable(const CMenu::Item& item) {
  return !IsSeparator(item) && !(item.flags & (MF_GRAYED | MF_DISABLED));
}
// TrackSystemMenu sizes the popup with the same formula; change both together, or the items no
// longer fit the window.
int TextItemHeight(const Window* w) { return (w->font ? w->font->height() : 12) + 6; }
int ItemHeight(const Window* w, const CMenu::Item& item) {
  return IsSeparator(item) ? kSeparatorHeight : TextItemHeight(w);
}

void SplitAccelerator(const std::string& text, std::string* label, std::string* accelerator) {
  // Without a tab, find yields npos and substr takes the whole text as the label.
  const size_t tab = text.find('\t');
  *label = text.substr(0, tab);
  *accelerator = tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

CRect ItemRect(Window* w, int index) {
  const MenuState& st = MenuStateOf(w);
  int y = kBorder;
  // With text items 18 high, the item after one text item and one separator starts at 3 + 18 + 9 =
  // 30.
  for (int i = 0; i < index; ++i) y += ItemHeight(w, st.items[static_cast<size_t>(i)]);
  return CRect(kBorder, y, w->rect.Width() - kBorder, y + ItemHeight(w, st.items[static_cast<size_t>(index)]));
}

int ItemAt(Window* w, CPoint p) {
  const int n = static_cast<int>(MenuStateOf(w).items.size());
  for (int i = 0; i < n; ++i) {
    if (ItemRect(w, i).PtInRect(p)) return i;
  }
  return -1;
}

void SetHot(Window* w, int hot) {
  MenuState& st = MenuStateOf(w);
  if (hot >= 0 && !Selectable(st.items[static_cast<size_t>(hot)])) hot = -1;
  if (st.hot == hot) return;
  st.hot = hot;
  Invalidate(w);
}

void Step(Window* w, int direction) {
  MenuState& st = MenuStateOf(w);
  const int n = static_cast<int>(st.items.size());
  int i = st.hot;
  for (int k = 0; k < n; ++k) {
    // With nothing highlighted, down starts at the first item and up at the last. Otherwise the
    // index wraps: of 4 items, up from 0 gives (0 - 1 + 4) % 4 = 3. The loop makes at most n
    // tries, so a menu with nothing selectable ends it too.
    i = i < 0 ? (direction > 0 ? 0 : n - 1) : (i + direction + n) % n;
    if (Selectable(st.items[static_cast<size_t>(i)])) {
      SetHot(w, i);
      return;
    }
  }
}

void ChooseItem(Window* w, int index) {
  MenuState& st = MenuStateOf(w);
  // A separator or disabled item, or -1 from ItemAt, leaves the menu open.
  if (index < 0 || !Selectable(st.items[static_cast<size_t>(index)])) return;
  st.chosen = st.items[static_cast<size_t>(index)].id;
  st.done = true;
}

void PaintMenu(Window* w) {
  const MenuState& st = MenuStateOf(w);
  const Surface s = ClientSurface(w);
  const CRect r(0, 0, w->rect.Width(), w->rect.Height());
  FillRect(s, r, kFace);
  RaisedWindowEdge(s, r);
  for (int i = 0; i < static_cast<int>(st.items.size()); ++i) {
    const CMenu::Item& item = st.items[static_cast<size_t>(i)];
    const CRect ir = ItemRect(w, i);
    if (IsSeparator(item)) {
      // In a separator 9 high the dark line falls on row 3 and the light one on row 4.
      const int y = ir.top + kSeparatorHeight / 2 - 1;
      FillRect(s, CRect(ir.left + 1, y, ir.right - 1, y + 1), kShadow);
      FillRect(s, CRect(ir.left + 1, y + 1, ir.right - 1, y + 2), kHighlightEdge);
      continue;
    }
    const bool hot = i == st.hot;
    const bool disabled = !Selectable(item);
    if (hot) FillRect(s, ir, kSelectionBack);
    if (!w->font) continue;
    std::string label;
    std::string accelerator;
    SplitAccelerator(item.text.str(), &label, &accelerator);
    const int y = ir.top + (ir.Height() - w->font->height()) / 2;
    const COLORREF color = hot ? kSelectionText : kText;
    const bool embossed = disabled && !hot;
    DrawLabel(s, w->font, ir.left + kTextLeft, y, ParseMnemonic(label, false), disabled && hot ? kShadow : color,
              embossed);
    if (!accelerator.empty()) {
      const Label a = ParseMnemonic(accelerator, true);
      DrawLabel(s, w->font, ir.right - kTextRight - LabelWidth(w->font, a), y, a, color, embossed);
    }
  }
}

void MenuKey(Window* w, UINT key) {
  MenuState& st = MenuStateOf(w);
  switch (key) {
    case VK_UP: Step(w, -1); return;
    case VK_DOWN: Step(w, 1); return;
    case VK_RETURN: ChooseItem(w, st.hot); return;
    case VK_ESCAPE: st.done = true; return;
    case VK_MENU:
      // A fresh Alt leaves the menu; the Alt of Alt+Space, reported again when the popup
      // takes the keyboard, does not.
      if (!st.altHeld) st.done = true;
      return;
    default: break;
  }
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
    // Key codes for letters are their upper-case characters, so they are lowered before the
    // comparison: 'C' becomes 'c' and matches "(&C)".
    const char wanted = static_cast<char>(key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key);
    for (int i = 0; i < static_cast<int>(st.items.size()); ++i) {
      std::string label;
      std::string accelerator;
      SplitAccelerator(st.items[static_cast<size_t>(i)].text.str(), &label, &accelerator);
      if (MnemonicKey(label) == wanted && Selectable(st.items[static_cast<size_t>(i)])) {
        ChooseItem(w, i);
        return;
      }
    }
  }
}

bool SecondPressOnIcon(Window* popup, CPoint client) {
  Context& c = Ctx();
  Window* owner = popup->owner;
  if (!owner || !owner->alive || c.iconPressWindow != owner || Now() - c.iconPressAt > kDoubleClickMs) return false;
  const CPoint from = ScreenPosition(popup);
  const CPoint to = ScreenPosition(owner);
  // Forgetting the first press keeps a further press from pairing with it again.
  c.iconPressWindow = nullptr;
  // The point goes from popup to owner coordinates by way of the screen: (5, -10) in a popup at
  // (100, 120) is (10, 10) in an owner at (95, 100).
  return HitFrame(owner, CPoint(client.x + from.x - to.x, client.y + from.y - to.y)) == FrameHit::Icon;
}

std::vector<CMenu::Item> DefaultItems() {
  return {CMenu::Item{MF_STRING, SC_MOVE, CString("移動(&M)")},
          CMenu::Item{MF_STRING, SC_CLOSE, CString("閉じる(&C)\tAlt+F4")}};
}

}  // namespace

CMenu* SystemMenu(Window* top) {
  if (!top || !top->alive || !(top->style & WS_SYSMENU)) return nullptr;
  // Built once and owned by the window, so items the program appends are still there the next time
  // the menu opens.
  if (!top->systemMenu) {
    top->systemMenu = std::make_unique<CMenu>();
    top->systemMenu->reset(DefaultItems());
  }
  return top->systemMenu.get();
}

void TrackSystemMenu(Window* top, int screenX, int screenY, bool fromKeyboard) {
  CMenu* menu = SystemMenu(top);
  if (!menu || menu->items().empty()) return;
  const Font* font = Font::Get("ＭＳ Ｐゴシック", 9);
  // Size the popup from its items before making it.
  int width = 0;
  int height = 2 * kBorder;
  const int textHeight = (font ? font->height() : 12) + 6;
  for (const CMenu::Item& item : menu->items()) {
    height += (item.flags & MF_SEPARATOR) ? kSeparatorHeight : textHeight;
    std::string label;
    std::string accelerator;
    SplitAccelerator(item.text.str(), &label, &accelerator);
    int w = kTextLeft + kTextRight + LabelWidth(font, ParseMnemonic(label, false));
    if (!accelerator.empty()) w += kAcceleratorGap + LabelWidth(font, ParseMnemonic(accelerator, true));
    width = std::max(width, w);
  }
  width += 2 * kBorder;
  int sw = 1024;
  int sh = 768;
  if (Backend* b = CurrentBackend()) b->screenSize(&sw, &sh);
  // Keeps the popup on the screen: 150 wide and asked for at x 1000 of 1024, it opens at 874. If
  // it is larger than the screen, the outer max puts its left or top edge at 0.
  CPoint at(std::max(0, std::min(screenX, sw - width)), std::max(0, std::min(screenY, sh - height)));
  Window* popup = CreateTopLevel(WindowKind::Menu, nullptr, top, "", width, height, WS_POPUP, 0, font, &at);
  auto state = std::make_unique<MenuState>();
  // The popup works on its own copy, so changes to the menu while it is open do not shift the
  // indices in use.
  state->items = menu->items();
  state->altHeld = fromKeyboard;
  popup->state = std::move(state);
  // Handlers run by the loop can destroy either window, and both are still read after it, so they
  // are pinned first.
  Pin topPin(top);
  Pin popupPin(popup);
  if (fromKeyboard) Step(popup, 1);
  popup->cwnd->ShowWindow(SW_SHOW);
  // Capture brings presses outside the popup to MenuProc, which needs them to dismiss it.
  SetCapture(popup);
  Context& c = Ctx();
  while (popup->alive && !MenuStateOf(popup).done && top->alive && !c.quitting) {
    if (!PumpOne()) Idle();
  }
  // Must be read before DestroyWindowTree, as it lives in the popup's state.
  const UINT chosen = popup->alive ? MenuStateOf(popup).chosen : 0;
  if (popup->alive) {
    ReleaseCapture(popup);
    DestroyWindowTree(popup, false);
  }
  // The loop may have ended because top was destroyed, so it is checked again before the send.
  if (chosen != 0 && top->alive) Send(top, WM_SYSCOMMAND, chosen);
}

LRESULT MenuProc(Window* w, UINT message, WPARAM wParam, LPARAM lParam) {
  // The state is attached after CreateTopLevel returns, so messages arriving during creation find
  // none.
  if (!w->state) return 0;
  MenuState& st = MenuStateOf(w);
  const CPoint p = PointFromParam(lParam);
  const bool inside = CRect(0, 0, w->rect.Width(), w->rect.Height()).PtInRect(p);
  switch (message) {
    case WM_PAINT: PaintMenu(w); return 0;
    case WM_MOUSEMOVE:
      // Moving outside leaves the highlight as it was.
      if (inside) SetHot(w, ItemAt(w, p));
      return 0;
    case WM_LBUTTONDOWN:
      // A second press on the caption icon that opened the menu is a double click: close.
      if (!inside && SecondPressOnIcon(w, p)) st.chosen = SC_CLOSE;
      [[fallthrough]];
    case WM_RBUTTONDOWN:
      // A press outside dismisses the popup and goes no further.
      if (!inside) st.done = true;
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      // A release outside does nothing, so letting go of the button that opened the menu does not
      // close it.
      if (inside) ChooseItem(w, ItemAt(w, p));
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: MenuKey(w, static_cast<UINT>(wParam)); return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      // From here on the next Alt press closes the menu.
      if (wParam == VK_MENU) st.altHeld = false;
      return 0;
    case kMsgCaptureLost: st.done = true; return 0;
    default: return 0;
  }
}

}  // namespace fw

CMenu* CWnd::GetSystemMenu(BOOL bRevert) {
  fw::Window* w = m_hWnd ? m_hWnd->top() : nullptr;
  if (bRevert) {
    // Reverting replaces the items inside the same CMenu, so a pointer obtained earlier still
    // refers to the window's menu.
    if (CMenu* menu = fw::SystemMenu(w)) menu->reset(fw::DefaultItems());
    return nullptr;
  }
  return fw::SystemMenu(w);
}
