// The raster's exact pixels: line steps and end points in every octant, round pens, clipping
// at each border, blits half outside either side, and the device contexts built on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/draw/icon.h"
#include "framework/draw/raster.h"
#include "framework/gdi.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

constexpr std::uint32_t kBackground = 0x00123456;
constexpr COLORREF kInk = RGB(200, 10, 30);
constexpr std::uint32_t kInkPixel = 0x00C80A1E;

// A buffer filled with kBackground and a Surface onto it whose logical (0, 0) sits at buffer
// (originX, originY), clipped to clip (buffer coordinates).
struct Canvas {
  Canvas(int width, int height, int originX = 0, int originY = 0, CRect clip = CRect())
      : pixels(static_cast<std::size_t>(width) * height, kBackground) {
    surface.pixels = pixels.data();
    surface.stride = surface.width = width;
    surface.height = height;
    surface.originX = originX;
    surface.originY = originY;
    surface.clip = clip.IsRectEmpty() ? CRect(0, 0, width, height) : clip;
  }
  std::uint32_t at(int bufferX, int bufferY) const {
    return pixels[static_cast<std::size_t>(bufferY) * surface.stride + bufferX];
  }
  // Logical positions of every pixel that is no longer the background.
  Pixels painted() const {
    Pixels out;
    for (int y = 0; y < surface.height; ++y) {
      for (int x = 0; x < surface.width; ++x) {
        if (at(x, y) != kBackground) out.insert({x - surface.originX, y - surface.originY});
      }
    }
    return out;
  }
  std::vector<std::uint32_t> pixels;
  fw::Surface surface;
};

Pixels RectPixels(int left, int top, int right, int bottom) {
  Pixels out;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) out.insert({x, y});
  }
  return out;
}

std::string Describe(const Pixels& pixels) {
  std::string s;
  for (const auto& p : pixels) s += "(" + std::to_string(p.first) + "," + std::to_string(p.second) + ") ";
  return s;
}

// ---- colours ------------------------------------------------------------------------------

TEST(Raster, ColorRefIsStoredAsRgbAndReadBackAsColorRef) {
  Canvas canvas(2, 1);
  fw::SetPixel(canvas.surface, 0, 0, RGB(0x11, 0x22, 0x33));
  fw::SetPixel(canvas.surface, 1, 0, 0xFF000000 | RGB(0xFF, 0, 0));  // top byte ignored
  EXPECT_EQ(canvas.at(0, 0), 0x00112233u);
  EXPECT_EQ(canvas.at(1, 0), 0x00FF0000u);
  EXPECT_EQ(fw::GetPixel(canvas.surface, 0, 0), RGB(0x11, 0x22, 0x33));
}

TEST(Raster, SetPixelAndGetPixelHonourOriginAndClip) {
  // Buffer 6 x 6, logical (0, 0) at buffer (2, 1), clip buffer columns 1..4, rows 1..3.
  struct Case {
    int x, y;
    bool inside;
    const char* label;
  } cases[] = {
      {0, 0, true, "origin"},          {-1, 0, true, "left clip column"},
      {2, 2, true, "bottom-right clip pixel"}, {-2, 0, false, "left of the clip"},
      {3, 0, false, "right of the clip"},      {0, -1, false, "above the clip"},
      {0, 3, false, "below the clip"},         {-2, -1, false, "buffer corner outside the clip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Canvas fresh(6, 6, 2, 1, CRect(1, 1, 5, 4));
    fw::SetPixel(fresh.surface, c.x, c.y, kInk);
    Pixels expected;
    if (c.inside) expected.insert({c.x, c.y});
    EXPECT_EQ(fresh.painted(), expected);
    EXPECT_EQ(fw::GetPixel(fresh.surface, c.x, c.y), c.inside ? kInk : fw::kInvalidColor);
  }
}

TEST(Raster, FillRectIsHalfOpenAndClipped) {
  Canvas canvas(8, 8, 1, 1, CRect(1, 1, 7, 7));  // logical clip 0..5 both ways
  fw::FillRect(canvas.surface, CRect(-3, 2, 3, 20), kInk);
  EXPECT_EQ(canvas.painted(), RectPixels(0, 2, 3, 6));
  EXPECT_EQ(canvas.at(1, 3), kInkPixel);
}

// ---- one-pixel lines ----------------------------------------------------------------------

struct LineCase {
  int x0, y0, x1, y1;
  Pixels expected;
  const char* label;
};

TEST(Raster, OnePixelLinesDrawTheirStartAndStopBeforeTheEnd) {
  const LineCase cases[] = {
      {0, 0, 5, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, "right"},
      {5, 0, 0, 0, {{5, 0}, {4, 0}, {3, 0}, {2, 0}, {1, 0}}, "left"},
      {0, 0, 0, 3, {{0, 0}, {0, 1}, {0, 2}}, "down"},
      {0, 3, 0, 0, {{0, 3}, {0, 2}, {0, 1}}, "up"},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}, "diagonal down-right"},
      {3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}}, "diagonal down-left"},
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}}, "shallow, no tie"},
      // Ties: the exact line passes halfway between two pixels; the upper or left one is lit.
      {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}, "octant right-down (x-major)"},
      {4, 2, 0, 0, {{4, 2}, {3, 1}, {2, 1}, {1, 0}}, "octant left-up (x-major)"},
      {0, 2, 4, 0, {{0, 2}, {1, 1}, {2, 1}, {3, 0}}, "octant right-up (x-major)"},
      {4, 0, 0, 2, {{4, 0}, {3, 0}, {2, 1}, {1, 1}}, "octant left-down (x-major)"},
      {0, 0, 2, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}, "octant down-right (y-major)"},
      {2, 4, 0, 0, {{2, 4}, {1, 3}, {1, 2}, {0, 1}}, "octant up-left (y-major)"},
      {2, 0, 0, 4, {{2, 0}, {1, 1}, {1, 2}, {0, 3}}, "octant down-left (y-major)"},
      {0, 4, 2, 0, {{0, 4}, {0, 3}, {1, 2}, {1, 1}}, "octant up-right (y-major)"},
      {2, 2, 2, 2, {}, "zero length draws nothing"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.label);
    Canvas canvas(8, 8, 1, 1);
    fw::DrawLine(canvas.surface, c.x0, c.y0, c.x1, c.y1, 1, kInk);
    EXPECT_EQ(Describe(canvas.painted()), Describe(c.expected));
  }
}

TEST(Raster, LongShallowLineRoundsEachColumnToTheNearestRow) {
  // 0..10 across, 0..3 down: y = 3i/10 rounded, and at i = 5 (1.5) the tie goes up to row 1.
  Canvas canvas(12, 5);
  fw::DrawLine(canvas.surface, 0, 0, 10, 3, 1, kInk);
  Pixels expected = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 2}, {7, 2}, {8, 2}, {9, 3}};
  EXPECT_EQ(Describe(canvas.painted()), Describe(expected));
}

TEST(Raster, LineAndItsReverseDifferOnlyInTheEndLeftOut) {
  const std::pair<int, int> ends[] = {{7, 3}, {3, 7}, {-7, 3}, {-3, -7}, {7, -2}, {-6, 6}, {9, 4}, {-4, 9}, {8, -6}};
  for (const auto& end : ends) {
    SCOPED_TRACE(std::to_string(end.first) + "," + std::to_string(end.second));
    Canvas forward(24, 24, 12, 12);
    Canvas backward(24, 24, 12, 12);
    fw::DrawLine(forward.surface, 0, 0, end.first, end.second, 1, kInk);
    fw::DrawLine(backward.surface, end.first, end.second, 0, 0, 1, kInk);
    Pixels a = forward.painted();
    Pixels b = backward.painted();
    EXPECT_EQ(a.count({0, 0}), 1u);
    EXPECT_EQ(a.count(end), 0u);
    a.insert(end);
    b.insert({0, 0});
    EXPECT_EQ(Describe(a), Describe(b));
  }
}

TEST(Raster, PenWidthZeroDrawsLikeOnePixel) {
  Canvas thin(6, 6);
  Canvas zero(6, 6);
  fw::DrawLine(thin.surface, 0, 1, 5, 4, 1, kInk);
  fw::DrawLine(zero.surface, 0, 1, 5, 4, 0, kInk);
  EXPECT_EQ(zero.painted(), thin.painted());
}

// ---- wide pens ----------------------------------------------------------------------------

TEST(Raster, TwoPixelVerticalBarCoversItsColumnAndTheNextDownToTheEndRow) {
  struct Case {
    int top;
    Pixels expected;
    const char* label;
  } cases[] = {
      {17, RectPixels(20, 17, 22, 33), "gene 0.155: rows 17..32"},
      {4, RectPixels(20, 4, 22, 33), "full bar: rows 4..32"},
      {31, RectPixels(20, 31, 22, 33), "one step: a 2 x 2 square"},
      {32, {}, "no length: nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Canvas panel(157, 40);
    fw::DrawLine(panel.surface, 20, c.top, 20, 32, 2, kInk);
    EXPECT_EQ(panel.painted(), c.expected);
  }
}

TEST(Raster, ThirtyPixelStrokeHasRoundEndsAndCoversRowsOneToThirty) {
  Canvas panel(157, 32);
  fw::DrawLine(panel.surface, 15, 15, 130, 15, 30, kInk);
  // Each painted row is one span; its ends come from the footprint row stamped on the first
  // pixel (15) and on the last (129).
  struct Row {
    int y, left, right;
    const char* label;
  } rows[] = {
      {1, 12, 133, "top row: offsets -3..4"},
      {2, 9, 136, "second row: offsets -6..7"},
      {15, 1, 144, "middle row: offsets -14..15"},
      {16, 1, 144, "middle row below"},
      {29, 9, 136, "second-last row"},
      {30, 12, 133, "bottom row"},
  };
  Pixels painted = panel.painted();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    for (int x = 0; x < 157; ++x) {
      bool inside = x >= r.left && x <= r.right;
      EXPECT_EQ(painted.count({x, r.y}) == 1, inside) << "x = " << x;
    }
  }
  for (int x = 0; x < 157; ++x) {
    EXPECT_EQ(painted.count({x, 0}), 0u) << "row 0, x = " << x;
    EXPECT_EQ(painted.count({x, 31}), 0u) << "row 31, x = " << x;
  }
  // The footprint is symmetric top to bottom about 15.5 and every row is a single span.
  for (int y = 1; y <= 30; ++y) {
    int left = 157;
    int right = -1;
    int count = 0;
    for (int x = 0; x < 157; ++x) {
      if (painted.count({x, y}) != 0) {
        left = std::min(left, x);
        right = std::max(right, x);
        ++count;
      }
    }
    EXPECT_EQ(count, right - left + 1) << "row " << y << " has a gap";
    EXPECT_TRUE(painted.count({left, 31 - y}) && !painted.count({left - 1, 31 - y})) << "row " << y;
  }
}

TEST(Raster, SmallPensHaveTheirDocumentedFootprints) {
  struct Case {
    int width;
    Pixels expected;
    const char* label;
  } cases[] = {
      {2, RectPixels(5, 5, 7, 7), "2: the pixel, right, below, below-right"},
      {3, RectPixels(4, 4, 7, 7), "3: full 3 x 3"},
      {4,
       [] {
         Pixels p = RectPixels(4, 4, 8, 8);
         for (auto corner : {std::make_pair(4, 4), {7, 4}, {4, 7}, {7, 7}}) p.erase(corner);
         return p;
       }(),
       "4: 4 x 4 less its corners"},
      {5,
       [] {
         Pixels p = RectPixels(3, 3, 8, 8);
         for (auto corner : {std::make_pair(3, 3), {7, 3}, {3, 7}, {7, 7}}) p.erase(corner);
         return p;
       }(),
       "5: 5 x 5 less its corners"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Canvas canvas(12, 12);
    fw::DrawLine(canvas.surface, 5, 5, 6, 5, c.width, kInk);  // one pixel long: one stamp
    EXPECT_EQ(Describe(canvas.painted()), Describe(c.expected));
  }
}

// The pixels of a wide line by the rule itself: the footprint (offsets -(w-1)/2 .. w/2, centres
// strictly inside the circle of diameter w) stamped on every pixel of the 1-pixel line, then
// cut to the logical rectangle keep.
Pixels StampedLine(int x0, int y0, int x1, int y1, int width, const CRect& keep) {
  // The 1-pixel line by its rule: one pixel per major step, the end left out, the minor
  // coordinate start + i * minor / major rounded to nearest, a tie to the smaller one.
  Pixels thin;
  const bool xMajor = std::abs(x1 - x0) >= std::abs(y1 - y0);
  const int count = xMajor ? std::abs(x1 - x0) : std::abs(y1 - y0);
  for (int i = 0; i < count; ++i) {
    const int major = xMajor ? x0 + (x1 > x0 ? i : -i) : y0 + (y1 > y0 ? i : -i);
    const long long m0 = xMajor ? y0 : x0;
    const long long dm = xMajor ? y1 - y0 : x1 - x0;
    // ceil((2 * (m0 * count + i * dm) - count) / (2 * count)), in integers.
    const long long n = 2 * (m0 * count + i * dm) - count;
    const long long d = 2LL * count;
    const long long minor = n >= 0 ? (n + d - 1) / d : -((-n) / d);
    thin.insert(xMajor ? std::make_pair(major, static_cast<int>(minor)) : std::make_pair(static_cast<int>(minor), major));
  }
  const int lo = -(width - 1) / 2;
  const int hi = width / 2;
  const int s = lo + hi;
  Pixels out;
  for (const auto& p : thin) {
    for (int dy = lo; dy <= hi; ++dy) {
      for (int dx = lo; dx <= hi; ++dx) {
        const CPoint at(p.first + dx, p.second + dy);
        if ((2 * dx - s) * (2 * dx - s) + (2 * dy - s) * (2 * dy - s) < width * width && keep.PtInRect(at)) {
          out.insert({at.x, at.y});
        }
      }
    }
  }
  return out;
}

TEST(Raster, WideLinesAreTheUnionOfTheirStampsInEveryDirection) {
  const std::pair<int, int> ends[] = {{20, 3}, {3, 20}, {-20, 7}, {-7, -20}, {15, -15}, {-18, 0}, {0, 17}, {9, 4}};
  for (int width : {2, 3, 4, 5, 7, 10, 30}) {
    for (const auto& end : ends) {
      SCOPED_TRACE("width " + std::to_string(width) + " to " + std::to_string(end.first) + "," +
                   std::to_string(end.second));
      Canvas wide(90, 90, 45, 45);
      fw::DrawLine(wide.surface, 0, 0, end.first, end.second, width, kInk);
      EXPECT_EQ(wide.painted(), StampedLine(0, 0, end.first, end.second, width, CRect(-45, -45, 45, 45)));
    }
  }
}

TEST(Raster, AxisLinesOfEveryPenWidthAreTheirStampsCutByTheClip) {
  // Horizontal and vertical lines, the game's wipe stroke and bars among them, both ways, whole
  // and cut by each border of the clip (logical 0..39 x 0..29, the buffer's origin at 10, 10).
  struct Line {
    int x0, y0, x1, y1;
  } lines[] = {
      {5, 15, 30, 15}, {30, 15, 5, 15}, {-10, 3, 50, 3}, {20, -4, 20, 40}, {20, 40, 20, -4},
      {8, 4, 8, 28},   {8, 28, 8, 4},   {0, 0, 0, 12},   {39, 29, 39, 20}, {12, 29, 3, 29},
      {15, 15, 16, 15}, {15, 15, 15, 16},
  };
  const CRect clip(0, 0, 40, 30);
  for (int width = 1; width <= 33; ++width) {
    for (const Line& l : lines) {
      SCOPED_TRACE("width " + std::to_string(width) + " from " + std::to_string(l.x0) + "," + std::to_string(l.y0) +
                   " to " + std::to_string(l.x1) + "," + std::to_string(l.y1));
      Canvas canvas(60, 50, 10, 10, CRect(10, 10, 50, 40));
      fw::DrawLine(canvas.surface, l.x0, l.y0, l.x1, l.y1, width, kInk);
      EXPECT_EQ(canvas.painted(), StampedLine(l.x0, l.y0, l.x1, l.y1, width, clip));
    }
  }
}

// ---- clipping -----------------------------------------------------------------------------

TEST(Raster, LinesAreClippedAtEveryBorder) {
  // Buffer 20 x 20; the clip is buffer 5..14 both ways and logical (0, 0) is buffer (5, 5),
  // so the logical clip is 0..9.
  struct Case {
    int x0, y0, x1, y1, width;
    Pixels expected;
    const char* label;
  } cases[] = {
      {-5, 3, 20, 3, 1, RectPixels(0, 3, 10, 4), "horizontal across left and right"},
      {4, -5, 4, 20, 1, RectPixels(4, 0, 5, 10), "vertical across top and bottom"},
      {-5, -1, 3, -1, 1, {}, "just above the clip"},
      {10, 0, 10, 9, 1, {}, "just right of the clip"},
      {-1, 0, 12, 0, 3, RectPixels(0, 0, 10, 2), "3-pixel pen along the top border"},
      {0, 9, 0, -3, 2, RectPixels(0, 0, 2, 10), "2-pixel pen up the left border"},
      {9, 5, 9, 6, 2, RectPixels(9, 5, 10, 7), "2-pixel stamp cut by the right border"},
      {4, 9, 5, 9, 2, RectPixels(4, 9, 6, 10), "2-pixel stamp cut by the bottom border"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Canvas canvas(20, 20, 5, 5, CRect(5, 5, 15, 15));
    fw::DrawLine(canvas.surface, c.x0, c.y0, c.x1, c.y1, c.width, kInk);
    EXPECT_EQ(Describe(canvas.painted()), Describe(c.expected));
  }
}

TEST(Raster, LineFarOutsideTheClipTouchesNothing) {
  Canvas canvas(10, 10);
  fw::DrawLine(canvas.surface, -100000, -100000, 100000, -99990, 30, kInk);
  fw::DrawLine(canvas.surface, 1000, 1000, 1004, 1000, 2, kInk);
  EXPECT_TRUE(canvas.painted().empty());
}

// ---- blits --------------------------------------------------------------------------------

// A w x h image whose pixel (x, y) is 0x00010000 * (y + 1) + x + 1: every pixel distinct.
fw::PixelImage Numbered(int w, int h) {
  fw::PixelImage image;
  image.width = w;
  image.height = h;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) image.pixels.push_back(0x00010000u * (y + 1) + x + 1);
  }
  return image;
}

std::uint32_t NumberedAt(int x, int y) { return 0x00010000u * (y + 1) + x + 1; }

TEST(Raster, BlitCopiesOnlyWhereBothSourceAndDestinationAreInside) {
  struct Case {
    int x, y, w, h, sx, sy;
    const char* label;
  } cases[] = {
      {2, 2, 4, 4, 0, 0, "whole sprite inside"},
      {-2, 3, 4, 4, 0, 0, "off the destination's left"},
      {7, 7, 4, 4, 0, 0, "off the destination's bottom-right"},
      {2, 2, 4, 4, -1, -2, "source rectangle starts above-left of the source"},
      {2, 2, 6, 5, 0, 0, "larger than the source"},
      {-3, -3, 6, 6, 1, 1, "off both at once"},
      {1000, 1000, 16, 16, 0, 0, "free slot far away"},
  };
  fw::PixelImage sprite = Numbered(4, 4);
  fw::Surface src = fw::WholeImage(sprite);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Canvas canvas(10, 10, 1, 1, CRect(1, 1, 9, 9));  // logical clip 0..7
    fw::Blit(canvas.surface, c.x, c.y, c.w, c.h, src, c.sx, c.sy);
    for (int y = -1; y < 9; ++y) {
      for (int x = -1; x < 9; ++x) {
        int u = x - c.x + c.sx;
        int v = y - c.y + c.sy;
        bool copied = x >= 0 && x < 8 && y >= 0 && y < 8 && x >= c.x && x < c.x + c.w && y >= c.y &&
                      y < c.y + c.h && u >= 0 && u < 4 && v >= 0 && v < 4;
        EXPECT_EQ(canvas.at(x + 1, y + 1), copied ? NumberedAt(u, v) : kBackground) << x << "," << y;
      }
    }
  }
}

// A sprite blitted where it already stands changes nothing; one pixel of it otherwise, in any
// row or column of the part both clips let through, is a change. Rows of 16 and 4 pixels
// (the game's sprites) are compared apart from other widths.
TEST(Raster, BlitChangesSeesOnePixelAnywhereInThePartThatWouldBeCopied) {
  struct Case {
    int size;
    int x, y;  // where the sprite goes, logical
    const char* label;
  } cases[] = {
      {16, 2, 3, "16 wide"},        {4, 5, 1, "4 wide"},          {7, 0, 0, "7 wide"},
      {16, -5, -6, "16 wide, off the top left"}, {4, 17, 18, "4 wide, off the bottom right"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fw::PixelImage sprite = Numbered(c.size, c.size);
    const fw::Surface src = fw::WholeImage(sprite);
    Canvas canvas(24, 24, 1, 1, CRect(1, 1, 21, 21));  // logical clip 0..19
    EXPECT_TRUE(fw::BlitChanges(canvas.surface, c.x, c.y, c.size, c.size, src, 0, 0));
    fw::Blit(canvas.surface, c.x, c.y, c.size, c.size, src, 0, 0);
    EXPECT_FALSE(fw::BlitChanges(canvas.surface, c.x, c.y, c.size, c.size, src, 0, 0));
    for (int v = 0; v < c.size; ++v) {
      for (int u = 0; u < c.size; ++u) {
        const int x = c.x + u;
        const int y = c.y + v;
        if (x < -1 || x > 22 || y < -1 || y > 22) continue;  // outside the buffer as well
        const bool inside = x >= 0 && x < 20 && y >= 0 && y < 20;
        std::uint32_t& pixel = canvas.pixels[static_cast<std::size_t>(y + 1) * 24 + (x + 1)];
        const std::uint32_t was = pixel;
        pixel ^= 1;
        EXPECT_EQ(fw::BlitChanges(canvas.surface, c.x, c.y, c.size, c.size, src, 0, 0), inside) << u << "," << v;
        pixel = was;
      }
    }
  }
}

// What a window DC notes for a present: a short list that covers all that was drawn, each
// patch as it was while the list has room.
TEST(Raster, NoteDrawnKeepsAShortListCoveringEveryPatch) {
  const auto noted = [](const std::vector<CRect>& patches) {
    std::vector<CRect> areas;
    for (const CRect& r : patches) fw::NoteDrawn(&areas, r);
    return areas;
  };
  // Patches as they came, but one inside another or empty.
  EXPECT_EQ(noted({CRect(0, 0, 4, 4), CRect(10, 0, 14, 4), CRect(1, 1, 3, 3), CRect(5, 5, 5, 9)}),
            (std::vector<CRect>{CRect(0, 0, 4, 4), CRect(10, 0, 14, 4)}));
  // One over earlier ones takes their place.
  EXPECT_EQ(noted({CRect(0, 0, 4, 4), CRect(10, 0, 14, 4), CRect(2, 2, 3, 3), CRect(0, 0, 5, 5)}),
            (std::vector<CRect>{CRect(10, 0, 14, 4), CRect(0, 0, 5, 5)}));
  // A patch that overlaps an area so much that the two joined cover no more than apart joins
  // it, room or not (a sprite a pixel on from where it was drawn the tick before); one that
  // overlaps less stays apart.
  EXPECT_EQ(noted({CRect(0, 0, 16, 16), CRect(100, 0, 116, 16), CRect(1, 1, 17, 17), CRect(2, 2, 18, 18)}),
            (std::vector<CRect>{CRect(0, 0, 18, 18), CRect(100, 0, 116, 16)}));
  EXPECT_EQ(noted({CRect(0, 0, 16, 16), CRect(12, 12, 28, 28)}),
            (std::vector<CRect>{CRect(0, 0, 16, 16), CRect(12, 12, 28, 28)}));
  // Past the room, a patch joins the area it enlarges least: a sprite one pixel on from where
  // it was joins that one, not its neighbour.
  std::vector<CRect> patches;
  for (std::size_t i = 0; i < fw::kMaxDrawnAreas; ++i) {
    patches.push_back(CRect(static_cast<int>(i) * 20, 0, static_cast<int>(i) * 20 + 16, 16));
  }
  std::vector<CRect> expected = patches;
  patches.push_back(CRect(41, 1, 57, 17));
  expected[2] = CRect(40, 0, 57, 17);
  EXPECT_EQ(noted(patches), expected);
  // And one that covers several when the list is full leaves room for itself.
  patches.back() = CRect(0, 0, 36, 16);
  expected = std::vector<CRect>(patches.begin() + 2, patches.end() - 1);
  expected.push_back(CRect(0, 0, 36, 16));
  EXPECT_EQ(noted(patches), expected);
}

TEST(Raster, BlitWithinOneBufferCopiesOverlappingRectanglesIntact) {
  // A 4 x 4 block moved onto itself in each direction, once through one view and once from a
  // second view of the same buffer whose origin lies elsewhere.
  struct Case {
    int dx, dy;
    bool secondView;
    const char* label;
  } cases[] = {
      {1, 1, false, "down-right"}, {-1, -1, false, "up-left"}, {2, 0, false, "right within rows"},
      {0, -2, false, "up"},        {1, -1, true, "up-right from another view"},
      {-1, 2, true, "down-left from another view"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fw::PixelImage image = Numbered(8, 8);
    fw::Surface s = fw::WholeImage(image);
    fw::Surface from = s;
    int sx = 2;
    int sy = 2;
    if (c.secondView) {
      from.originX = 2;
      from.originY = 2;
      sx = sy = 0;
    }
    fw::Blit(s, 2 + c.dx, 2 + c.dy, 4, 4, from, sx, sy);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(image.pixels[(y + 2 + c.dy) * 8 + x + 2 + c.dx], NumberedAt(x + 2, y + 2)) << x << "," << y;
      }
    }
  }
}

TEST(Raster, DrawImageLeavesTransparentPixelsAlone) {
  fw::PixelImage icon = Numbered(3, 2);
  icon.transparent = {true, false, false, false, false, true};
  Canvas canvas(5, 4);
  fw::DrawImage(canvas.surface, -1, 1, icon);  // first column clipped away
  EXPECT_EQ(canvas.at(0, 1), NumberedAt(1, 0));
  EXPECT_EQ(canvas.at(1, 1), NumberedAt(2, 0));
  EXPECT_EQ(canvas.at(0, 2), NumberedAt(1, 1));
  EXPECT_EQ(canvas.at(1, 2), kBackground);  // transparent
  EXPECT_EQ(canvas.painted().size(), 3u);
}

// ---- device contexts ----------------------------------------------------------------------

class DeviceContext : public ::testing::Test {
 protected:
  // A window DC onto a 20 x 20 buffer: origin (2, 3), logical clip 0..9 x 0..7.
  void SetUp() override {
    buffer.assign(20 * 20, kBackground);
    fw::Surface s;
    s.pixels = buffer.data();
    s.stride = s.width = s.height = 20;
    s.originX = 2;
    s.originY = 3;
    s.clip = CRect(2, 3, 12, 11);
    dc.attach(s);
  }
  std::uint32_t at(int x, int y) const { return buffer[(y + 3) * 20 + x + 2]; }
  std::vector<std::uint32_t> buffer;
  CDC dc;
};

TEST_F(DeviceContext, SetPixelReportsTheColourOrInvalidOutsideTheClip) {
  EXPECT_EQ(dc.SetPixel(0, 0, kInk), kInk);
  EXPECT_EQ(dc.SetPixel(10, 0, kInk), fw::kInvalidColor);
  EXPECT_EQ(dc.SetPixel(CPoint(-1, 2), kInk), fw::kInvalidColor);
  EXPECT_EQ(at(0, 0), kInkPixel);
  EXPECT_EQ(at(-1, 2), kBackground);
  EXPECT_EQ(dc.GetPixel(0, 0), kInk);
  EXPECT_EQ(dc.GetPixel(0, 8), fw::kInvalidColor);
}

TEST_F(DeviceContext, OwnPenIsBlackAndOnePixel) {
  dc.MoveTo(0, 1);
  dc.LineTo(3, 1);
  EXPECT_EQ(at(0, 1), 0u);
  EXPECT_EQ(at(2, 1), 0u);
  EXPECT_EQ(at(3, 1), kBackground);
  EXPECT_EQ(at(0, 2), kBackground);
}

TEST_F(DeviceContext, SelectedPenDrawsAndSelectingBackReturnsIt) {
  CPen wide;
  ASSERT_TRUE(wide.CreatePen(PS_SOLID, 2, kInk));
  CPen* own = dc.SelectObject(&wide);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->width(), 1);
  EXPECT_EQ(own->color(), RGB(0, 0, 0));
  EXPECT_EQ(dc.MoveTo(4, 2), CPoint(0, 0));
  dc.LineTo(4, 5);
  EXPECT_EQ(dc.MoveTo(0, 0), CPoint(4, 5));  // LineTo moved the position to its end
  EXPECT_EQ(dc.SelectObject(own), &wide);
  EXPECT_FALSE(own == &wide);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 10; ++x) {
      bool bar = (x == 4 || x == 5) && y >= 2 && y <= 5;
      EXPECT_EQ(at(x, y), bar ? kInkPixel : kBackground) << x << "," << y;
    }
  }
  EXPECT_TRUE(wide.DeleteObject());
  EXPECT_FALSE(wide.created());
}

TEST_F(DeviceContext, PenStillSelectedCannotBeDeleted) {
  CPen pen(PS_SOLID, 3, kInk);
  CPen* own = dc.SelectObject(&pen);
  EXPECT_FALSE(pen.DeleteObject());
  dc.SelectObject(own);
  EXPECT_TRUE(pen.DeleteObject());
  EXPECT_EQ(dc.SelectObject(&pen), nullptr);  // a deleted pen cannot be selected
}

TEST_F(DeviceContext, SpriteBlitThroughAMemoryDcCopiesTheBitmapOpaquely) {
  CBitmap sprite;
  ASSERT_TRUE(sprite.LoadBitmap(139));  // the plain-food dot: 4 x 4, white corners
  BITMAP bm;
  EXPECT_EQ(sprite.GetObject(sizeof(BITMAP), &bm), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(bm.bmWidth, 4);
  EXPECT_EQ(bm.bmHeight, 4);
  dc.FillSolidRect(0, 0, 10, 8, RGB(0, 0, 255));
  {
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(&dc));
    CBitmap* old = memory.SelectObject(&sprite);
    ASSERT_NE(old, nullptr);
    EXPECT_TRUE(dc.BitBlt(8, 6, bm.bmWidth, bm.bmHeight, &memory, 0, 0, SRCCOPY));
    EXPECT_EQ(memory.SelectObject(old), &sprite);
  }
  EXPECT_EQ(dc.GetPixel(8, 6), RGB(255, 255, 255));  // white corner covers the blue
  EXPECT_EQ(dc.GetPixel(9, 6), RGB(128, 0, 0));
  EXPECT_EQ(dc.GetPixel(9, 7), RGB(128, 0, 0));
  EXPECT_EQ(at(10, 7), kBackground);  // right of the clip
  EXPECT_EQ(dc.GetPixel(7, 6), RGB(0, 0, 255));
  EXPECT_TRUE(sprite.DeleteObject());
  EXPECT_TRUE(sprite.IsEmpty());
}

TEST(MemoryDc, FreshOneHoldsAOneByOneBitmap) {
  CDC memory;
  ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
  EXPECT_NE(memory.GetPixel(0, 0), fw::kInvalidColor);
  EXPECT_EQ(memory.GetPixel(1, 0), fw::kInvalidColor);
  EXPECT_EQ(memory.GetPixel(0, 1), fw::kInvalidColor);
  CBitmap empty;
  EXPECT_EQ(memory.SelectObject(&empty), nullptr);  // nothing loaded: not selectable
  EXPECT_FALSE(empty.LoadBitmap(99999));            // no such resource
}

TEST(MemoryDc, DrawsIntoTheSelectedBitmap) {
  CBitmap target;
  ASSERT_TRUE(target.LoadBitmap(137));  // the 16 x 16 white creature eraser
  CDC memory;
  memory.CreateCompatibleDC(nullptr);
  CBitmap* old = memory.SelectObject(&target);
  memory.SetPixel(15, 15, kInk);
  memory.SetPixel(16, 15, kInk);  // outside the bitmap
  memory.SelectObject(old);
  EXPECT_EQ(target.image()->pixels[15 * 16 + 15], kInkPixel);
  EXPECT_FALSE(target.GetObject(sizeof(BITMAP) - 1, nullptr));
}

TEST(UnattachedDc, DrawsNothingAndReportsInvalid) {
  CDC dc;
  EXPECT_EQ(dc.SetPixel(0, 0, kInk), fw::kInvalidColor);
  EXPECT_EQ(dc.GetPixel(0, 0), fw::kInvalidColor);
  dc.MoveTo(0, 0);
  EXPECT_TRUE(dc.LineTo(10, 10));
  dc.FillSolidRect(0, 0, 5, 5, kInk);
}

TEST_F(DeviceContext, DrawIconUsesThe32PixelImageWithItsTransparency) {
  fw::IconResource resource;
  resource.id = 1;
  fw::PixelImage small = Numbered(16, 16);
  fw::PixelImage large = Numbered(32, 32);
  large.transparent.assign(32 * 32, false);
  large.transparent[1] = true;  // (1, 0)
  resource.images = {small, large};
  fw::Icon icon{&resource};
  EXPECT_TRUE(dc.DrawIcon(0, 0, &icon));
  EXPECT_EQ(at(0, 0), NumberedAt(0, 0));
  EXPECT_EQ(at(1, 0), kBackground);
  EXPECT_EQ(at(9, 7), NumberedAt(9, 7));
  EXPECT_EQ(at(16, 0), kBackground);  // clipped at the DC's right border
  EXPECT_FALSE(dc.DrawIcon(0, 0, nullptr));
}

}  // namespace
