// Single-line edits: caret, selection, read-only (face-coloured), right-aligned text, scrolling
// that keeps the caret in view, typing and IME composition (the preedit shows underlined at
// the caret until it is committed as text), and keyboard editing with an internal clipboard.
// Offsets are bytes of UTF-8 and always fall between code points.
#include <algorithm>
#include <cstdlib>

#include "framework/controls.h"
#include "framework/draw/classic_look.h"
#include "framework/ui/window.h"

namespace fw {
namespace {

// One pixel stays free on each side of the text, so a client 102 pixels wide leaves 100 for it.
constexpr int kMargin = 1;

// The caret is the end that moves and the anchor the end that stays; equal offsets mean no
// selection. The preedit is kept out of the window's text, so text offsets never count its bytes.
struct EditState : ControlState {
  int caret = 0;
  int anchor = 0;
  int scroll = 0;  // pixels of text scrolled out on the left
  std::string preedit;
  bool selecting = false;
  std::uint64_t paintedSerial = 0;  // drawSerial right after the last paint; 0: unknown
};

// The cast is unchecked: the window must be an edit whose state came from InitEditState.
// EditSelectAll and EditWindow test the kind before they get here.
EditState& EditStateOf(Window* w) { return static_cast<EditState&>(*w->state); }
bool ReadOnly(const Window* w) { return (w->style & ES_READONLY) != 0; }
bool RightAligned(const Window* w) { return (w->style & ES_RIGHT) || (w->exStyle & WS_EX_RIGHT); }

int Measure(const Window* w, const std::string& s) { return w->font ? w->font->measure(s) : 0; }

// Limits the offset to the text, then steps back over UTF-8 continuation bytes. With one
// three-byte character in the text, offsets 1 and 2 become 0, while 3, the end, stays.
int Clamp(const std::string& s, int offset) {
  offset = std::max(0, std::min(offset, static_cast<int>(s.size())));
  while (offset > 0 && offset < static_cast<int>(s.size()) &&
         (static_cast<unsigned char>(s[static_cast<size_t>(offset)]) & 0xC0) == 0x80) {
    --offset;
  }
  return offset;
}

// What is shown: the text with the preedit at the caret.
std::string Shown(Window* w) {
  const EditState& st = EditStateOf(w);
  if (st.preedit.empty()) return w->text;
  return w->text.substr(0, static_cast<size_t>(st.caret)) + st.preedit + w->text.substr(static_cast<size_t>(st.caret));
}

int Available(const Window* w) { return std::max(1, ClientWidth(w) - 2 * kMargin); }

// x of the text's first pixel in client coordinates.
int TextLeft(Window* w) {
  const int width = Measure(w, Shown(w));
  // Right alignment holds only while the text fits. Longer text is placed by the scroll offset, as
  // in a left-aligned edit.
  if (RightAligned(w) && width <= Available(w)) return ClientWidth(w) - kMargin - width;
  return kMargin - EditStateOf(w).scroll;
}

int CaretPixel(Window* w) {
  const EditState& st = EditStateOf(w);
  // Counted from the start of the text, not of the client, so callers add TextLeft. The preedit is
  // included, which puts the caret behind it.
  return Measure(w, w->text.substr(0, static_cast<size_t>(st.caret)) + st.preedit);
}

void KeepCaretVisible(Window* w) {
  EditState& st = EditStateOf(w);
  const int available = Available(w);
  const int width = Measure(w, Shown(w));
  if (width <= available) {
    st.scroll = 0;
    return;
  }
  const int x = CaretPixel(w);
  // With 100 pixels available, text 250 wide and the caret at 180, scroll goes from 0 to 80. If
  // the caret then moves to 30, the next line brings scroll back to 30.
  if (x - st.scroll > available) st.scroll = x - available;
  if (x - st.scroll < 0) st.scroll = x;
  // After a deletion the old scroll can be too large for the shorter text; this limit pulls it
  // back, to at most 151 for text 250 wide in 100 pixels.
  st.scroll = std::max(0, std::min(st.scroll, width - available + 1));
}

void TellBackend(Window* w, bool on) {
  Backend* b = CurrentBackend();
  Window* top = w->top();
  if (!b || !top->backendId) return;
  const CPoint o = ClientOriginInTop(w);
  // The position is in the top-level window's coordinates, which is why the client origin of the
  // edit is added.
  b->textInput(top->backendId, on, o.x + TextLeft(w) + CaretPixel(w), o.y);
}

void Changed(Window* w) {
  KeepCaretVisible(w);
  Invalidate(w);
  // The backend hears of each change while a writable edit has the focus, so its text input
  // position follows the caret.
  if (w->context->focus == w && !ReadOnly(w)) TellBackend(w, true);
}

bool HasSelection(Window* w) { return EditStateOf(w).caret != EditStateOf(w).anchor; }
int SelStart(Window* w) { return std::min(EditStateOf(w).caret, EditStateOf(w).anchor); }
int SelEnd(Window* w) { return std::max(EditStateOf(w).caret, EditStateOf(w).anchor); }

// Puts the new text in place of the selection, or at the caret when there is none, and leaves the
// caret behind it. Read-only is not tested here: EditProc and EditKey do that for the user's
// input, while ReplaceSel changes a read-only edit too. Text that is refused for its width leaves
// text and selection as they were; an empty replacement passes, so deleting works even when the
// rest is still too wide.
void Replace(Window* w, const std::string& with) {
  EditState& st = EditStateOf(w);
  const int from = SelStart(w);
  const int to = SelEnd(w);
  std::string next = w->text.substr(0, static_cast<size_t>(from)) + with + w->text.substr(static_cast<size_t>(to));
  // Without automatic scrolling the edit takes only what fits.
  if (!(w->style & ES_AUTOHSCROLL) && Measure(w, next) > Available(w) && !with.empty()) return;
  w->text = std::move(next);
  st.caret = st.anchor = from + static_cast<int>(with.size());
  Changed(w);
}

// Drops control characters, so "a", tab, "b", newline becomes "ab". Working by bytes is sound
// because all bytes of a multi-byte UTF-8 character are 0x80 or above.
std::string OneLine(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
  }
  return out;
}

void MoveCaret(Window* w, int to, bool extend) {
  EditState& st = EditStateOf(w);
  st.caret = Clamp(w->text, to);
  if (!extend) st.anchor = st.caret;
  Changed(w);
}

// Goes back over spaces and then to the start of the word: in "ab cd", 5 gives 3 and 3 gives 0.
// Only the ASCII space separates words; a full-width space counts as part of one.
int WordLeft(const std::string& s, int at) {
  int p = PrevCodePoint(s, at);
  while (p > 0 && s[static_cast<size_t>(p)] == ' ') p = PrevCodePoint(s, p);
  while (p > 0 && s[static_cast<size_t>(PrevCodePoint(s, p))] != ' ') p = PrevCodePoint(s, p);
  return p;
}

// Skips the rest of the word and then the spaces after it, so in "ab cd" offset 0 gives 3.
int WordRight(const std::string& s, int at) {
  const int n = static_cast<int>(s.size());
  int p = at;
  while (p < n && s[static_cast<size_t>(p)] != ' ') p = NextCodePoint(s, p);
  while (p < n && s[static_cast<size_t>(p)] == ' ') ++p;
  return p;
}

// The offset nearest to client x.
int OffsetAt(Window* w, int x) {
  const int left = TextLeft(w);
  const std::string& s = w->text;
  int best = 0;
  int bestDistance = std::abs(x - left);
  for (int p = NextCodePoint(s, 0); p <= static_cast<int>(s.size()); p = NextCodePoint(s, p)) {
    const int d = std::abs(x - (left + Measure(w, s.substr(0, static_cast<size_t>(p)))));
    // A tie keeps the earlier offset: halfway across a character, the caret goes before it.
    if (d < bestDistance) {
      best = p;
      bestDistance = d;
    }
    // The end has been tried. Without this the loop would finish only if NextCodePoint went past
    // the size.
    if (p == static_cast<int>(s.size())) break;
  }
  return best;
}

void EditKey(Window* w, UINT key, LPARAM flags) {
  EditState& st = EditStateOf(w);
  const bool shift = (flags & kKeyShift) != 0;
  const bool ctrl = (flags & kKeyCtrl) != 0;
  const std::string& s = w->text;
  switch (key) {
    case VK_LEFT:
      // A plain arrow with a selection only collapses it to the end on that side; the caret does
      // not go one character further.
      if (HasSelection(w) && !shift) {
        MoveCaret(w, SelStart(w), false);
      } else {
        MoveCaret(w, ctrl ? WordLeft(s, st.caret) : PrevCodePoint(s, st.caret), shift);
      }
      break;
    case VK_RIGHT:
      if (HasSelection(w) && !shift) {
        MoveCaret(w, SelEnd(w), false);
      } else {
        MoveCaret(w, ctrl ? WordRight(s, st.caret) : NextCodePoint(s, st.caret), shift);
      }
      break;
    case VK_HOME: MoveCaret(w, 0, shift); break;
    case VK_END: MoveCaret(w, static_cast<int>(s.size()), shift); break;
    case VK_BACK:
      if (ReadOnly(w)) break;
      // With nothing selected, the anchor moves over one character, making a selection that
      // Replace then removes.
      if (!HasSelection(w)) st.anchor = PrevCodePoint(s, st.caret);
      Replace(w, "");
      break;
    case VK_DELETE:
      if (ReadOnly(w)) break;
      // Shift+Delete is a cut. The copy comes first because s refers to the window's own text,
      // which Replace changes.
      if (shift && HasSelection(w)) Ctx().clipboard = s.substr(static_cast<size_t>(SelStart(w)), static_cast<size_t>(SelEnd(w) - SelStart(w)));
      if (!HasSelection(w)) st.anchor = NextCodePoint(s, st.caret);
      Replace(w, "");
      break;
    case VK_A:
      if (ctrl) {
        // The anchor is set first; MoveCaret then extends from it to the end.
        st.anchor = 0;
        MoveCaret(w, static_cast<int>(s.size()), true);
      }
      break;
    case VK_C:
    case VK_X:
      if (ctrl && HasSelection(w)) {
        Ctx().clipboard = s.substr(static_cast<size_t>(SelStart(w)), static_cast<size_t>(SelEnd(w) - SelStart(w)));
        // In a read-only edit Ctrl+X still copies but leaves the text alone.
        if (key == VK_X && !ReadOnly(w)) Replace(w, "");
      }
      break;
    case VK_V:
      if (ctrl && !ReadOnly(w)) Replace(w, OneLine(Ctx().clipboard));
      break;
    default: break;
  }
}

void PaintEdit(Window* w) {
  EditState& st = EditStateOf(w);
  PaintControlEdge(w);
  const CRect r(0, 0, ClientWidth(w), ClientHeight(w));
  const Surface s = ClientSurface(w);
  const bool enabled = w->enabled();
  FillRect(s, r, ReadOnly(w) || !enabled ? kFace : kWindowBack);
  if (!w->font) return;
  const Surface textArea = ClippedClient(w, CRect(kMargin, 0, r.right - kMargin, r.bottom));
  const int y = (r.Height() - w->font->height()) / 2;
  const int left = TextLeft(w);
  const bool focused = Ctx().focus == w;
  const COLORREF color = enabled ? kText : kShadow;
  const std::string& text = w->text;
  if (!st.preedit.empty()) {
    const std::string before = text.substr(0, static_cast<size_t>(st.caret));
    const int x = left + Measure(w, before);
    const int width = Measure(w, st.preedit);
    w->font->draw(textArea, left, y, before, color);
    w->font->draw(textArea, x, y, st.preedit, color);
    w->font->draw(textArea, x + width, y, text.substr(static_cast<size_t>(st.caret)), color);
    const int underline = y + w->font->ascent() + 1;
    FillRect(textArea, CRect(x, underline, x + width, underline + 1), color);
  } else if (focused && HasSelection(w)) {
    // The selection shows only with the focus; its offsets are kept without it.
    const int a = SelStart(w);
    const int b = SelEnd(w);
    const std::string before = text.substr(0, static_cast<size_t>(a));
    const std::string selected = text.substr(static_cast<size_t>(a), static_cast<size_t>(b - a));
    const int x1 = left + Measure(w, before);
    const int x2 = x1 + Measure(w, selected);
    w->font->draw(textArea, left, y, before, color);
    FillRect(textArea, CRect(x1, y, x2, y + w->font->height()), kSelectionBack);
    w->font->draw(textArea, x1, y, selected, kSelectionText);
    w->font->draw(textArea, x2, y, text.substr(static_cast<size_t>(b)), color);
  } else {
    w->font->draw(textArea, left, y, text, color);
  }
  if (focused) {
    const int x = left + CaretPixel(w);
    // The caret is clipped to the whole client, not the text area: with 100 pixels available and
    // long text scrolled to its end, it stands at x = 101, in the right margin.
    FillRect(ClippedClient(w, r), CRect(x, y, x + 1, y + w->font->height()), kText);
  }
}

}  // namespace

void InitEditState(Window* w) { w->state = std::make_unique<EditState>(); }

std::string EditText(const Window* w) { return w->text; }

void EditSelectAll(Window* w) {
  if (!w || w->kind != WindowKind::Edit) return;
  EditState& st = EditStateOf(w);
  st.anchor = 0;
  st.caret = static_cast<int>(w->text.size());
  Changed(w);
}

// Tells whether the pixels are still those of the last paint with caret, selection and scroll at
// their start. Any drawing that changes drawSerial, or a live DC, makes the answer false.
bool EditAsPaintedAtRest(Window* w) {
  const EditState& st = EditStateOf(w);
  return st.caret == 0 && st.anchor == 0 && st.scroll == 0 && st.preedit.empty() && !st.selecting &&
         st.paintedSerial != 0 && st.paintedSerial == w->drawSerial && Ctx().liveDcs == 0;
}

void EditTextReset(Window* w) {
  EditState& st = EditStateOf(w);
  // Offset 0 is valid in any text, so no offset from a longer, earlier text can survive.
  st.caret = st.anchor = 0;
  st.scroll = 0;
  Changed(w);
}

LRESULT EditProc(Window* w, UINT message, WPARAM wParam, LPARAM lParam) {
  EditState& st = EditStateOf(w);
  switch (message) {
    case WM_PAINT:
      PaintEdit(w);
      st.paintedSerial = Ctx().liveDcs == 0 ? w->drawSerial : 0;
      return 0;
    case WM_SETFOCUS:
      if (!ReadOnly(w)) TellBackend(w, true);
      Invalidate(w);
      return 0;
    case WM_KILLFOCUS:
      // An unfinished composition is dropped, not committed. The shown text gets shorter by it, so
      // the scroll is worked out again below.
      st.preedit.clear();
      st.selecting = false;
      TellBackend(w, false);
      KeepCaretVisible(w);
      Invalidate(w);
      return 0;
    case WM_KEYDOWN: EditKey(w, static_cast<UINT>(wParam), lParam); return 0;
    case kMsgText:
      if (!ReadOnly(w)) {
        // The preedit goes before Replace, which would otherwise work out the scroll with both the
        // composition and its committed text.
        st.preedit.clear();
        Replace(w, OneLine(*reinterpret_cast<const std::string*>(lParam)));
      }
      return 0;
    case WM_IME_COMPOSITION:
      if (!ReadOnly(w)) {
        // The selection is removed when composing starts, so that the preedit has a single place,
        // the caret.
        if (HasSelection(w)) Replace(w, "");
        st.preedit = OneLine(*reinterpret_cast<const std::string*>(lParam));
        Changed(w);
      }
      return 0;
    case WM_LBUTTONDOWN: {
      SetFocusWindow(w);
      // Changing the focus sends messages whose handlers may destroy this edit or move the focus
      // on, so both are checked before the state is used again.
      if (!w->alive || Ctx().focus != w) return 0;
      const int at = OffsetAt(w, PointFromParam(lParam).x);
      MoveCaret(w, at, (wParam & kMkShift) != 0);
      st.selecting = true;
      SetCapture(w);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (st.selecting) MoveCaret(w, OffsetAt(w, PointFromParam(lParam).x), true);
      return 0;
    case WM_LBUTTONUP:
      if (st.selecting) {
        // Cleared before the release, which sends kMsgCaptureLost back to this procedure.
        st.selecting = false;
        ReleaseCapture(w);
      }
      return 0;
    case kMsgCaptureLost: st.selecting = false; return 0;
    default: return 0;
  }
}

}  // namespace fw

namespace {
fw::Window* EditWindow(const CWnd* view) {
  fw::Window* w = view->m_hWnd;
  return w && w->alive && w->kind == fw::WindowKind::Edit ? w : nullptr;
}
}  // namespace

void CEdit::SetSel(int nStartChar, int nEndChar) {
  fw::Window* w = EditWindow(this);
  if (!w) return;
  auto& st = fw::EditStateOf(w);
  const int n = static_cast<int>(w->text.size());
  // Offsets are bytes here too. SetSel(0, -1) on a text of 6 bytes puts the anchor at 0 and the
  // caret at 6, selecting everything.
  if (nStartChar < 0) {
    st.anchor = st.caret;  // -1 takes the selection away and leaves the caret
  } else {
    st.anchor = fw::Clamp(w->text, nStartChar);
    st.caret = fw::Clamp(w->text, nEndChar < 0 ? n : nEndChar);
  }
  fw::Changed(w);
}

void CEdit::ReplaceSel(LPCTSTR text) {
  if (fw::Window* w = EditWindow(this)) fw::Replace(w, fw::OneLine(text ? text : ""));
}

void CEdit::SetReadOnly(BOOL bReadOnly) {
  fw::Window* w = EditWindow(this);
  if (!w) return;
  if (bReadOnly) {
    w->style |= ES_READONLY;
  } else {
    w->style &= ~ES_READONLY;
  }
  if (fw::Ctx().focus == w) fw::TellBackend(w, !bReadOnly);
  fw::Invalidate(w);
}
