// Static controls: left-aligned wrapped text with '&' mnemonics, white rectangles, black
// frames and icons; and the edges every control wears. A static paints only when it is
// invalidated, so what the program draws into one stays until then.
#include <algorithm>

#include "framework/draw/classic_look.h"
#include "framework/ui/window.h"

namespace fw {
namespace {

// Paints static controls and the edges of controls, and passes on the effects of a text change.
// StaticProc draws the edge in window coordinates, then fills the client area by style, and
// PaintText wraps and draws the label where the style is a text one.
void PaintText(Window* w, const Surface& s, int width) {
  if (!w->font) return;
  const Label label = ParseMnemonic(w->text, (w->style & SS_NOPREFIX) != 0);
  const std::vector<std::string> lines = WrapText(w->font, label.text, width);
  size_t searchFrom = 0;
  int y = 0;
  for (const std::string& line : lines) {
    Label part;
    part.text = line;
    // The wrapped lines carry no offsets, so each is looked up in the full text. Searching on from
    // the previous match keeps equal lines apart: in "ab ab" the second "ab" is found at 3, not 0.
    const size_t at = label.text.find(line, searchFrom);
    if (at != std::string::npos) {
      if (label.mnemonicStart >= static_cast<int>(at) &&
          label.mnemonicStart < static_cast<int>(at + line.size())) {
        // Rebased to the line: a mnemonic at 7 in a line found at 5 is underlined at 2.
        part.mnemonicStart = label.mnemonicStart - static_cast<int>(at);
        part.mnemonicLength = label.mnemonicLength;
      }
      searchFrom = at + line.size();
    }
    DrawLabel(s, w->font, 0, y, part, kText, !w->enabled());
    y += w->font->height();
  }
}

}  // namespace

Surface ClippedClient(Window* w, const CRect& r) {
  Surface s = ClientSurface(w);
  const CRect c(s.originX + r.left, s.originY + r.top, s.originX + r.right, s.originY + r.bottom);
  // Intersecting with the existing clip means r can narrow the drawing area but never widen it.
  s.clip = CRect(std::max(s.clip.left, c.left), std::max(s.clip.top, c.top), std::min(s.clip.right, c.right),
                 std::min(s.clip.bottom, c.bottom));
  // Rectangles that do not overlap leave inverted sides here, which are replaced by a plain empty
  // clip.
  if (s.clip.IsRectEmpty()) s.clip = CRect();
  return s;
}

void PaintControlEdge(Window* w) {
  const CRect insets = NonClientInsets(w);
  if (insets.left == 0) return;
  const Surface s = WindowSurface(w);
  const CRect r(0, 0, w->rect.Width(), w->rect.Height());
  if (insets.left == 2) {
    SunkenEdge(s, r);
  } else if (w->exStyle & WS_EX_STATICEDGE) {
    StaticEdge(s, r);
  } else {
    FrameRect(s, r, kDarkShadow);
  }
}

LRESULT StaticProc(Window* w, UINT message, WPARAM, LPARAM) {
  if (message != WM_PAINT) return 0;
  PaintControlEdge(w);
  const Surface s = ClientSurface(w);
  const CRect r(0, 0, ClientWidth(w), ClientHeight(w));
  // The type is a number held in the masked bits, not a set of flags, hence the switch on the
  // masked value.
  switch (w->style & SS_TYPEMASK) {
    case SS_WHITERECT: FillRect(s, r, kWindowBack); break;
    case SS_BLACKFRAME:
      FillRect(s, r, kFace);
      FrameRect(s, r, kDarkShadow);
      break;
    case SS_ICON:
      FillRect(s, r, kFace);
      if (w->bigIcon) DrawImage(s, 0, 0, IconImage(w->bigIcon, 32));
      break;
    default:
      FillRect(s, r, kFace);
      PaintText(w, s, r.Width());
      break;
  }
  return 0;
}

void TextChanged(Window* w) {
  if (w->topLevel()) {
    if (Backend* b = CurrentBackend(); b && w->backendId) b->setTitle(w->backendId, w->text);
    InvalidateFrame(w);
    return;
  }
  // An edit control resets its text state before the repaint is requested.
  if (w->kind == WindowKind::Edit) EditTextReset(w);
  Invalidate(w);
}

}  // namespace fw
