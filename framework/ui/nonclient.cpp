// The frame of top-level windows: the modal dialog frame (a raised 2-pixel edge and a face
// ring), the caption with the small icon, the title and the close box. Caption presses drag
// the window; the backend is told which part of the caption drags (icon and close box not).
#include <algorithm>

#include "framework/draw/classic_look.h"
#include "framework/ui/window.h"

namespace fw {
namespace {

// Lays out the frame of a top-level window, paints it, and tells which part a point falls on. The
// rectangle functions return an empty CRect for a part the window lacks. HitFrame, UpdateDragArea
// and PaintFrame all take their geometry from them, so hit testing, dragging and drawing agree.
// Coordinates count from the window's outer top left corner, not from the client area.
constexpr int kFrame = 3;
constexpr int kCaptionHeight = 18;

bool HasCaptionIcon(const Window* w) { return (w->style & WS_SYSMENU) && (w->smallIcon || w->bigIcon); }

// Each channel is mixed on its own in integers: from 10 to 110 with num 1 and den 4 gives 10 + 100
// * 1 / 4 = 35.
COLORREF Blend(COLORREF a, COLORREF b, int num, int den) {
  if (den <= 0) return a;
  auto mix = [&](int x, int y) { return x + (y - x) * num / den; };
  return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

// The classic close glyph: two crossing diagonals two pixels wide, 8 x 7.
void DrawCloseGlyph(const Surface& s, int x, int y, COLORREF color) {
  for (int i = 0; i < 7; ++i) {
    SetPixel(s, x + i, y + i, color);
    SetPixel(s, x + i + 1, y + i, color);
    SetPixel(s, x + 6 - i, y + i, color);
    SetPixel(s, x + 7 - i, y + i, color);
  }
}

}  // namespace

// WS_CAPTION consists of two style bits, so the test compares against the full mask; one bit alone
// does not make a caption.
bool HasCaption(const Window* w) {
  return w->topLevel() && w->kind != WindowKind::Menu && (w->style & WS_CAPTION) == WS_CAPTION;
}

CRect CaptionRect(const Window* w) {
  if (!HasCaption(w)) return CRect();
  return CRect(kFrame, kFrame, w->rect.Width() - kFrame, kFrame + kCaptionHeight);
}

CRect CaptionIconRect(const Window* w) {
  if (!HasCaption(w)) return CRect();
  // Without an icon the rectangle has no width but keeps its position, because PaintFrame starts
  // the title at icon.right + 2 in both cases.
  if (!HasCaptionIcon(w)) return CRect(kFrame + 2, kFrame + 1, kFrame + 2, kFrame + 17);
  return CRect(kFrame + 2, kFrame + 1, kFrame + 18, kFrame + 17);
}

CRect CloseBoxRect(const Window* w) {
  if (!HasCaption(w) || !(w->style & WS_SYSMENU)) return CRect();
  // In a window 200 wide, right is 195 and the box spans x 179 to 195 and y 5 to 19.
  const int right = w->rect.Width() - kFrame - 2;
  return CRect(right - 16, kFrame + 2, right, kFrame + 16);
}

FrameHit HitFrame(const Window* w, CPoint p) {
  const CRect insets = NonClientInsets(w);
  const CRect client(insets.left, insets.top, w->rect.Width() - insets.right, w->rect.Height() - insets.bottom);
  if (client.PtInRect(p)) return FrameHit::Client;
  // The close box and the icon lie inside the caption rectangle, so they must be tested before it.
  if (CloseBoxRect(w).PtInRect(p)) return FrameHit::CloseBox;
  const CRect icon = CaptionIconRect(w);
  if ((w->style & WS_SYSMENU) && !icon.IsRectEmpty() && icon.PtInRect(p)) return FrameHit::Icon;
  if (CaptionRect(w).PtInRect(p)) return FrameHit::Caption;
  return FrameHit::Border;
}

void UpdateDragArea(Window* w) {
  Backend* b = CurrentBackend();
  if (!b || !w->backendId) return;
  if (!HasCaption(w) || !w->enabled()) {
    // An empty area withdraws the one set earlier, so a disabled window cannot be dragged.
    b->setDragArea(w->backendId, 0, 0, 0, 0);
    return;
  }
  const CRect caption = CaptionRect(w);
  const CRect icon = CaptionIconRect(w);
  const CRect close = CloseBoxRect(w);
  // With an icon and a close box, a window 200 wide drags from x 21 to 179.
  const int left = icon.IsRectEmpty() ? caption.left : icon.right;
  const int right = close.IsRectEmpty() ? caption.right : close.left;
  b->setDragArea(w->backendId, left, caption.top, std::max(0, right - left), caption.Height());
}

void PaintFrame(Window* w) {
  w->frameInvalid = false;
  w->dirty = true;
  const int width = w->rect.Width();
  const int height = w->rect.Height();
  const Surface s = WindowSurface(w);
  const CRect insets = NonClientInsets(w);
  if (insets.left == 0 && insets.top == 0) return;
  if (insets.left >= kFrame) {
    RaisedWindowEdge(s, CRect(0, 0, width, height));
    // The raised edge takes the outer two pixels; this ring is the third and completes kFrame.
    FrameRect(s, CRect(2, 2, width - 2, height - 2), kFace);
  } else {
    FrameRect(s, CRect(0, 0, width, height), kDarkShadow);
  }
  if (!HasCaption(w)) return;
  const CRect caption = CaptionRect(w);
  // flashOff inverts the look: an active window is drawn unlit and an inactive one lit.
  const bool lit = w->active != w->flashOff;
  const COLORREF from = lit ? kActiveCaption : kInactiveCaption;
  const COLORREF to = lit ? kActiveCaptionEnd : kInactiveCaptionEnd;
  // One column at a time; dividing by the width less one gives the last column exactly the end
  // colour.
  for (int x = caption.left; x < caption.right; ++x) {
    FillRect(s, CRect(x, caption.top, x + 1, caption.bottom),
             Blend(from, to, x - caption.left, std::max(1, caption.Width() - 1)));
  }
  FillRect(s, CRect(caption.left, caption.bottom, caption.right, caption.bottom + 1), kFace);
  const CRect icon = CaptionIconRect(w);
  if (HasCaptionIcon(w)) {
    const PixelImage image = IconImage(w->smallIcon ? w->smallIcon : w->bigIcon, 16);
    DrawImage(s, icon.left, icon.top, image);
  }
  const CRect close = CloseBoxRect(w);
  if (w->font && !w->text.empty()) {
    const int textLeft = icon.right + 2;
    const int textRight = close.IsRectEmpty() ? caption.right - 2 : close.left - 2;
    // The narrower clip goes on a copy, since the close box is still to be drawn through s.
    Surface titleClip = s;
    titleClip.clip = CRect(std::max(s.clip.left, textLeft), std::max(s.clip.top, caption.top),
                           std::min(s.clip.right, textRight), std::min(s.clip.bottom, caption.bottom));
    if (!titleClip.clip.IsRectEmpty()) {
      const int y = caption.top + (caption.Height() - w->font->height()) / 2;
      w->font->draw(titleClip, textLeft, y, w->text, lit ? kCaptionText : kInactiveCaptionText);
    }
  }
  if (!close.IsRectEmpty()) {
    FillRect(s, close, kFace);
    const bool pressed = w->closePressed == 1;
    if (pressed) {
      Bevel(s, close, kDarkShadow, kHighlightEdge);
      Bevel(s, CRect(close.left + 1, close.top + 1, close.right - 1, close.bottom - 1), kShadow, kFace);
    } else {
      RaisedButtonEdge(s, close);
    }
    const int offset = pressed ? 1 : 0;
    DrawCloseGlyph(s, close.left + 4 + offset, close.top + 3 + offset, kText);
  }
}

}  // namespace fw
