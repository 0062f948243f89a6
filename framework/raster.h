// Raster operations on a Surface, exact and our own. Coordinates are logical: (0, 0) is the
// surface's origin; everything outside its clip rectangle is left alone.
#pragma once

#include <cstdint>
#include <string>

#include "framework/resources.h"
#include "framework/wintypes.h"

namespace fw {

constexpr COLORREF kInvalidColor = 0xFFFFFFFF;

// A view into a pixel buffer (0x00RRGGBB, row-major).
struct Surface {
  std::uint32_t* pixels = nullptr;
  int stride = 0;       // pixels per row of the buffer
  int width = 0;        // size of the whole buffer
  int height = 0;
  int originX = 0;      // buffer position of logical (0, 0)
  int originY = 0;
  CRect clip;           // buffer coordinates, within the buffer
};

Surface WholeImage(PixelImage& image);

void SetPixel(const Surface& s, int x, int y, COLORREF color);
COLORREF GetPixel(const Surface& s, int x, int y);  // kInvalidColor outside the clip
void FillRect(const Surface& s, const CRect& r, COLORREF color);
// Opaque copy of w x h pixels from src (at sx, sy) to dst (at x, y); both clipped.
void Blit(const Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy);
// An image with its transparent pixels left out (icons).
void DrawImage(const Surface& dst, int x, int y, const PixelImage& image);
// A solid line from (x0, y0) to (x1, y1) with a pen of the given width. The pixels are those
// of the classic one-pixel line, the end point excluded; a wider pen stamps its round
// footprint on each of them. The footprint of width w covers offsets -(w-1)/2 .. w/2 in each
// axis (a 2-pixel pen: the pixel and the one right of / below it) inside the disc of
// diameter w centred on the middle of those offsets.
void DrawLine(const Surface& s, int x0, int y0, int x1, int y1, int width, COLORREF color);

// Text in a font, without anti-aliasing (framework/font.cpp).
class Font {
 public:
  // The font for a template's face name and point size (96 dots per inch), shared and kept
  // for the whole run. "ＭＳ Ｐゴシック" resolves to a metric-compatible Japanese gothic.
  static const Font* Get(const std::string& faceName, int pointSize);
  // Whether a Japanese font can be found; when not, *hint tells the user what to install.
  static bool JapaneseFontAvailable(std::string* hint);

  virtual ~Font() = default;
  virtual int height() const = 0;        // line height in pixels
  virtual int ascent() const = 0;
  virtual int averageCharWidth() const = 0;
  virtual int measure(const std::string& utf8) const = 0;  // advance width in pixels
  // Draws one line with its top-left corner at (x, y); returns the advance width.
  virtual int draw(const Surface& s, int x, int y, const std::string& utf8, COLORREF color) const = 0;
};

}  // namespace fw
