// Raster operations on a Surface, exact and our own. Coordinates are logical: (0, 0) is the
// surface's origin; everything outside its clip rectangle is left alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/resources.h"
#include "framework/wintypes.h"

namespace fw {

constexpr COLORREF kInvalidColor = 0xFFFFFFFF;

// A view into a pixel buffer (0x00RRGGBB, row-major). Logical (x, y) is buffer
// (originX + x, originY + y); a pixel is touched only when its buffer position lies inside
// clip, which must lie inside the buffer (an empty clip, as in a default Surface, draws nothing).
struct Surface {
  std::uint32_t* pixels = nullptr;
  int stride = 0;       // pixels per row of the buffer
  int width = 0;        // size of the whole buffer
  int height = 0;
  int originX = 0;      // buffer position of logical (0, 0)
  int originY = 0;
  CRect clip;           // buffer coordinates, within the buffer
};

// The whole image, origin at its top-left pixel, clipped to its own size.
Surface WholeImage(PixelImage& image);

// Colours are COLORREF (0x00BBGGRR) in and out and 0x00RRGGBB in the buffer; the top byte of a
// COLORREF is ignored. Rectangles are half-open (right and bottom excluded).
inline std::uint32_t ToPixel(COLORREF c) {
  return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (static_cast<std::uint32_t>(GetGValue(c)) << 8) |
         static_cast<std::uint32_t>(GetBValue(c));
}
// False (and nothing drawn) outside the clip. Inline: ClearDisplays whitens a field pixel by pixel.
inline bool SetPixel(const Surface& s, int x, int y, COLORREF color) {
  const int bx = x + s.originX;
  const int by = y + s.originY;
  if (!s.clip.PtInRect(CPoint(bx, by))) return false;
  s.pixels[static_cast<std::ptrdiff_t>(by) * s.stride + bx] = ToPixel(color);
  return true;
}
COLORREF GetPixel(const Surface& s, int x, int y);  // kInvalidColor outside the clip
void FillRect(const Surface& s, const CRect& r, COLORREF color);
// Opaque copy of w x h pixels from src (at sx, sy) to dst (at x, y). A pixel is copied only
// when its source lies inside src's clip and its destination inside dst's clip; every other
// destination pixel keeps what it had. src and dst may be views of the same buffer.
void Blit(const Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy);
// Whether that blit would change any pixel of dst.
bool BlitChanges(const Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy);
// The image with its top-left pixel at (x, y), its transparent pixels left out (icons); an
// image without a transparency mask is drawn opaque.
void DrawImage(const Surface& dst, int x, int y, const PixelImage& image);
// A solid line from (x0, y0) to (x1, y1) with a pen of the given width (below 1 counts as 1).
// The line's pixels are those of the classic one-pixel line: one pixel per step along the
// major axis (x when |x1 - x0| >= |y1 - y0|, else y), from the start point, which is drawn,
// up to the end point, which is not; a zero-length line draws nothing. The minor coordinate of
// step i is the exact line's, i * (minor extent) / (major extent) from the start, rounded to
// the nearest pixel, a tie going to the smaller coordinate (the upper of two stacked pixels,
// the left of two side by side) whichever way the line runs; so (0,0)-(4,2) draws (0,0) (1,0)
// (2,1) (3,1), and a line and its reverse differ only in which end they leave out.
// A wider pen stamps its round footprint on each of those pixels. The footprint of width w
// covers offsets lo = -(w-1)/2 .. hi = w/2 (integer division) in each axis, and of that square
// the offsets whose centres lie strictly inside the circle of diameter w about the square's
// middle ((lo + hi) / 2, 0 for odd w and 0.5 for even w); no centre ever lies on the circle.
// So w = 2 and w = 3 are full 2 x 2 and 3 x 3 squares, w = 4 is 4 x 4 less its corners, and
// w = 30 has rows 8 pixels wide (offsets -3 .. 4) at its top and bottom and 30 in its middle.
// A vertical 2-pixel line from (x, t) to (x, 32) covers columns x and x + 1, rows t .. 32.
// Pens wider than 32767 pixels draw as 32767. As in GDI, coordinates are good for 27 bits: a
// line with an end beyond +-2^27 is not drawn.
void DrawLine(const Surface& s, int x0, int y0, int x1, int y1, int width, COLORREF color);

// Adds r (buffer coordinates) to a short list of what was drawn into a buffer, for a present
// to compare only there. A tick of a game changes a couple of patches for each creature, the
// count and a few panels; so that the list stays short, an area already covered adds nothing,
// one that overlaps r so much that joining them covers no more than the two apart takes r in,
// and past kMaxDrawnAreas the new one joins the one it enlarges least.
constexpr std::size_t kMaxDrawnAreas = 24;
void NoteDrawn(std::vector<CRect>* areas, const CRect& r);

// Text in a font, without anti-aliasing (framework/draw/font.cpp).
class Font {
 public:
  // The font for a template's face name and point size, at 96 dots per inch rounded (9 pt is
  // 12 pixels, 10 pt is 13), kept for the whole run and safe to share between threads.
  // "ＭＳ Ｐゴシック", "MS PGothic" and "MS Shell Dlg" resolve to a metric-compatible Japanese
  // proportional gothic (IPAPGothic, else any font covering Japanese); a character the font
  // lacks is drawn from another font that has it rather than as a box.
  static const Font* Get(const std::string& faceName, int pointSize);
  // Whether a Japanese font can be found; when not, *hint tells the user what to install.
  static bool JapaneseFontAvailable(std::string* hint);

  virtual ~Font() = default;
  virtual int height() const = 0;        // line height in pixels: ascent plus descent
  virtual int ascent() const = 0;        // from the top of the line to the baseline
  // The average advance of the 52 letters A-Z and a-z, rounded: the width that dialog units
  // are measured in.
  virtual int averageCharWidth() const = 0;
  virtual int measure(const std::string& utf8) const = 0;  // advance width in pixels
  // Draws one line of UTF-8 with its top-left corner at (x, y), glyph pixels in the colour and
  // nothing else touched (no background, no blending); control characters take no space.
  // Returns the advance width, the same as measure.
  virtual int draw(const Surface& s, int x, int y, const std::string& utf8, COLORREF color) const = 0;
  // The family of the font file that this font draws with ("IPAPGothic").
  virtual std::string family() const { return std::string(); }
};

}  // namespace fw
