// Pixels, rectangles, blits and lines on a Surface. Everything clips to the surface's clip
// rectangle first and then writes whole rows, so nothing here allocates: a memory DC is made
// and thrown away for every sprite blit, and the lab draws a hundred thousand ticks a second.
#include "framework/draw/raster.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace fw {

namespace {

COLORREF ToColorRef(std::uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

// The clip rectangle in logical coordinates.
CRect LogicalClip(const Surface& s) {
  CRect c = s.clip;
  c.OffsetRect(-s.originX, -s.originY);
  return c;
}

// The buffer address of logical (x, y), which must lie inside the clip.
std::uint32_t* At(const Surface& s, long long x, long long y) {
  return s.pixels + static_cast<std::ptrdiff_t>(y + s.originY) * s.stride + static_cast<std::ptrdiff_t>(x + s.originX);
}

// Fills n pixels from p. Long runs go out in blocks of constant size, which the compiler
// turns into wide stores even where it would not vectorise a loop (the 30-pixel pen's rows
// are 145 pixels long).
void FillPixels(std::uint32_t* p, int n, std::uint32_t pixel) {
  constexpr int kBlock = 16;
  if (n < kBlock) {
    for (int i = 0; i < n; ++i) p[i] = pixel;
    return;
  }
  std::uint32_t block[kBlock];
  for (std::uint32_t& b : block) b = pixel;
  int i = 0;
  for (; i + kBlock <= n; i += kBlock) std::memcpy(p + i, block, sizeof block);
  std::memcpy(p + n - kBlock, block, sizeof block);  // the tail, overlapping what is done
}

// Copies one row of n pixels between buffers that do not overlap; of constant size, the copy
// is a few wide moves in place of a call.
template <int n>
void CopyRow(std::uint32_t* to, const std::uint32_t* from) {
  std::memcpy(to, from, n * sizeof(std::uint32_t));
}

// Whether two rows of n pixels are the same; of constant size, a few wide compares.
template <int n>
bool SameRow(const std::uint32_t* a, const std::uint32_t* b) {
  std::uint32_t differ = 0;
  for (int i = 0; i < n; ++i) differ |= a[i] ^ b[i];
  return differ == 0;
}

// Fills [x0, x1] of one logical row, all of it inside the clip.
void FillSpan(const Surface& s, int y, int x0, int x1, std::uint32_t pixel) {
  FillPixels(At(s, x0, y), x1 - x0 + 1, pixel);
}

// Floor division for a positive divisor.
long long FloorDiv(long long n, long long d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }
long long CeilDiv(long long n, long long d) { return -FloorDiv(-n, d); }

// The classic one-pixel line from (x0, y0) towards (x1, y1), end point excluded, seen row by
// row. Along the major axis it steps one pixel at a time; the minor coordinate is the exact
// line rounded to the nearest pixel, a tie going to the smaller coordinate (the upper pixel
// of two stacked ones, the left of two side by side), whichever way the line runs.
class LinePixels {
 public:
  LinePixels(int x0, int y0, int x1, int y1) : x0_(x0), y0_(y0) {
    long long dx = static_cast<long long>(x1) - x0;
    long long dy = static_cast<long long>(y1) - y0;
    sx_ = dx < 0 ? -1 : 1;
    sy_ = dy < 0 ? -1 : 1;
    adx_ = dx < 0 ? -dx : dx;
    ady_ = dy < 0 ? -dy : dy;
    xMajor_ = adx_ >= ady_;
    count_ = xMajor_ ? adx_ : ady_;
    if (count_ == 0) {
      rows_ = 0;
    } else if (xMajor_) {
      rows_ = MinorOffset(count_ - 1, ady_, adx_, sy_) + 1;
    } else {
      rows_ = count_;
    }
  }

  bool empty() const { return count_ == 0; }
  // Line rows are numbered k = 0 .. rows() - 1 from the start point; row k is logical y0 + k * sy.
  long long rows() const { return rows_; }
  int sy() const { return sy_; }
  int y0() const { return y0_; }
  // The leftmost and rightmost pixel of line row k.
  void rowSpan(long long k, long long* left, long long* right) const {
    long long first;
    long long last;
    if (xMajor_) {
      first = FirstStepOfRow(k);
      last = k + 1 < rows_ ? FirstStepOfRow(k + 1) - 1 : count_ - 1;
      long long a = x0_ + sx_ * first;
      long long b = x0_ + sx_ * last;
      *left = std::min(a, b);
      *right = std::max(a, b);
    } else {
      long long x = x0_ + sx_ * MinorOffset(k, adx_, ady_, sx_);
      *left = x;
      *right = x;
    }
  }

 private:
  // |minor offset| of major step i: i * minor / major rounded to nearest, the tie towards the
  // smaller coordinate (down in magnitude when the minor axis grows, up when it shrinks).
  static long long MinorOffset(long long i, long long minor, long long major, int sign) {
    if (minor == 0) return 0;  // axis lines, the common case: no division
    return sign > 0 ? (2 * i * minor + major - 1) / (2 * major) : (2 * i * minor + major) / (2 * major);
  }
  // The first major step whose minor offset is k (x-major lines only).
  long long FirstStepOfRow(long long k) const {
    if (k == 0) return 0;
    long long twoB = 2 * adx_;
    long long n = sy_ > 0 ? twoB * k - adx_ + 1 : twoB * k - adx_;
    return CeilDiv(n, 2 * ady_);
  }

  int x0_;
  int y0_;
  int sx_ = 1;
  int sy_ = 1;
  long long adx_ = 0;
  long long ady_ = 0;
  bool xMajor_ = true;
  long long count_ = 0;
  long long rows_ = 0;
};

// The round footprint of a pen of width w: offsets lo .. hi in each axis, and in footprint row
// d the columns whose centres lie strictly inside the circle of diameter w about the middle of
// that square. In half pixels the test is (2dx - s)^2 + (2d - s)^2 < w^2 with s = lo + hi. No
// centre ever lies on the circle: for odd w the left side is a sum of two even squares and w^2
// is odd; for even w it is a sum of two odd squares (2 mod 4) and w^2 is a multiple of 4.
struct Footprint {
  explicit Footprint(int width) : w(std::clamp(width, 1, 32767)), lo(-(w - 1) / 2), hi(w / 2), s(lo + hi) {
    if (w <= kTabled) table = Table().rows.data() + Table().first[w];
  }
  // The columns lo .. hi of footprint row d (lo <= d <= hi).
  void row(int d, int* left, int* right) const {
    if (table != nullptr) {
      *left = table[d - lo].left;
      *right = table[d - lo].right;
    } else {
      Compute(w, d, left, right);
    }
  }

  static void Compute(int w, int d, int* left, int* right) {
    int s = -(w - 1) / 2 + w / 2;
    long long e = 2LL * d - s;
    long long rem = static_cast<long long>(w) * w - e * e;  // > 0 for every d in lo .. hi
    long long t = static_cast<long long>(std::sqrt(static_cast<double>(rem)));
    while (t * t >= rem) --t;
    while ((t + 1) * (t + 1) < rem) ++t;
    if ((t - s) % 2 != 0) --t;  // t = 2dx - s has the parity of s
    *left = static_cast<int>((s - t) / 2);
    *right = static_cast<int>((s + t) / 2);
  }

  int w;
  int lo;
  int hi;
  int s;

 private:
  // Pens up to this width keep their rows in a table made once: the game's pens are 1, 2 and
  // 30 pixels wide, and a square root per row would cost more than the row's pixels.
  static constexpr int kTabled = 64;
  struct Span {
    std::int16_t left;
    std::int16_t right;
  };
  struct Rows {
    std::array<int, kTabled + 1> first{};  // where width w's rows start
    std::array<Span, kTabled * (kTabled + 1) / 2> rows{};
  };
  static const Rows& Table() {
    static const Rows rows = [] {
      Rows made;
      int at = 0;
      for (int w = 1; w <= kTabled; ++w) {
        made.first[w] = at;
        for (int d = -(w - 1) / 2; d <= w / 2; ++d, ++at) {
          int left;
          int right;
          Compute(w, d, &left, &right);
          made.rows[at] = {static_cast<std::int16_t>(left), static_cast<std::int16_t>(right)};
        }
      }
      return made;
    }();
    return rows;
  }
  const Span* table = nullptr;
};

}  // namespace

Surface WholeImage(PixelImage& image) {
  Surface s;
  s.pixels = image.pixels.data();
  s.stride = image.width;
  s.width = image.width;
  s.height = image.height;
  s.clip = CRect(0, 0, image.width, image.height);
  return s;
}

COLORREF GetPixel(const Surface& s, int x, int y) {
  int bx = x + s.originX;
  int by = y + s.originY;
  if (!s.clip.PtInRect(CPoint(bx, by))) return kInvalidColor;
  return ToColorRef(s.pixels[static_cast<std::ptrdiff_t>(by) * s.stride + bx]);
}

void NoteDrawn(std::vector<CRect>* areas, const CRect& r) {
  if (!areas || r.left >= r.right || r.top >= r.bottom) return;
  std::vector<CRect>& drawn = *areas;
  // One pass over the list, which is mostly full (a window DC notes each sprite of a tick),
  // without a branch on the areas, which come in no order a branch could guess: for each
  // area the rectangle it would make with r, hence how much r would enlarge it (nothing: it
  // covers r) and whether r covers it (the joined rectangle is r).
  const long long rArea = static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
  bool coversOne = false;
  std::size_t best = 0;
  long long least = LLONG_MAX;
  const CRect* a = drawn.data();
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const long long joined = static_cast<long long>(std::max(a[i].right, r.right) - std::min(a[i].left, r.left)) *
                             (std::max(a[i].bottom, r.bottom) - std::min(a[i].top, r.top));
    const long long growth = joined - static_cast<long long>(a[i].right - a[i].left) * (a[i].bottom - a[i].top);
    coversOne |= joined == rArea;
    const bool better = growth < least;
    least = better ? growth : least;
    best = better ? i : best;
  }
  if (least == 0) return;
  // One that overlaps r enough (the join no larger than the two apart) takes it in: a creature's
  // patches of the ticks between presents, each a pixel on from the last, make one area of its
  // path, not a list of them that fills up and then joins patches of different creatures.
  if (!coversOne && least <= rArea) {
    CRect& d = drawn[best];
    d = CRect(std::min(d.left, r.left), std::min(d.top, r.top), std::max(d.right, r.right), std::max(d.bottom, r.bottom));
    return;
  }
  if (coversOne) {  // what r covers goes, which leaves room for r
    drawn.erase(std::remove_if(drawn.begin(), drawn.end(),
                               [&](const CRect& d) {
                                 return r.left <= d.left && r.top <= d.top && d.right <= r.right &&
                                        d.bottom <= r.bottom;
                               }),
                drawn.end());
  }
  if (drawn.size() < kMaxDrawnAreas) {
    drawn.push_back(r);
    return;
  }
  CRect& d = drawn[best];
  d = CRect(std::min(d.left, r.left), std::min(d.top, r.top), std::max(d.right, r.right), std::max(d.bottom, r.bottom));
}

void FillRect(const Surface& s, const CRect& r, COLORREF color) {
  CRect c = LogicalClip(s);
  int left = std::max(r.left, c.left);
  int right = std::min(r.right, c.right);
  int top = std::max(r.top, c.top);
  int bottom = std::min(r.bottom, c.bottom);
  if (left >= right || top >= bottom) return;
  std::uint32_t pixel = ToPixel(color);
  for (int y = top; y < bottom; ++y) FillPixels(At(s, left, y), right - left, pixel);
}

namespace {

// The part of a w x h blit both clips let through, as offsets from its corners.
struct BlitPart {
  long long left, top, right, bottom;
  bool empty() const { return left >= right || top >= bottom; }
};
BlitPart ClipBlit(const Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy) {
  // Clip the destination rectangle, then the source, moving both corners together.
  CRect dc = LogicalClip(dst);
  CRect sc = LogicalClip(src);
  return BlitPart{
      std::max<long long>({0, static_cast<long long>(dc.left) - x, static_cast<long long>(sc.left) - sx}),
      std::max<long long>({0, static_cast<long long>(dc.top) - y, static_cast<long long>(sc.top) - sy}),
      std::min<long long>({w, static_cast<long long>(dc.right) - x, static_cast<long long>(sc.right) - sx}),
      std::min<long long>({h, static_cast<long long>(dc.bottom) - y, static_cast<long long>(sc.bottom) - sy})};
}

}  // namespace

bool BlitChanges(const Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy) {
  const BlitPart p = ClipBlit(dst, x, y, w, h, src, sx, sy);
  if (p.empty()) return false;
  const long long cols = p.right - p.left;
  const std::size_t rowBytes = static_cast<std::size_t>(cols) * sizeof(std::uint32_t);
  for (long long j = p.top; j < p.bottom; ++j) {
    const std::uint32_t* a = At(dst, x + p.left, y + j);
    const std::uint32_t* b = At(src, sx + p.left, sy + j);
    // A window DC asks this of every sprite it draws: rows of constant size compare in place.
    const bool same = cols == 16 ? SameRow<16>(a, b) : cols == 4 ? SameRow<4>(a, b) : std::memcmp(a, b, rowBytes) == 0;
    if (!same) return true;
  }
  return false;
}

void Blit(const Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy) {
  // Clip the destination rectangle, then the source, moving both corners together.
  CRect dc = LogicalClip(dst);
  CRect sc = LogicalClip(src);
  long long left = std::max<long long>({0, static_cast<long long>(dc.left) - x, static_cast<long long>(sc.left) - sx});
  long long top = std::max<long long>({0, static_cast<long long>(dc.top) - y, static_cast<long long>(sc.top) - sy});
  long long right = std::min<long long>({w, static_cast<long long>(dc.right) - x, static_cast<long long>(sc.right) - sx});
  long long bottom = std::min<long long>({h, static_cast<long long>(dc.bottom) - y, static_cast<long long>(sc.bottom) - sy});
  if (left >= right || top >= bottom) return;
  const int cols = static_cast<int>(right - left);
  const std::uint32_t* from = At(src, sx + left, sy + top);
  std::uint32_t* to = At(dst, x + left, y + top);
  if (dst.pixels != src.pixels) {
    // Sprite rows are 16 or 4 pixels: a copy of constant size is a few wide moves, no call.
    // The strides are held here, since the compiler cannot know the stores leave them alone.
    const std::ptrdiff_t fromStride = src.stride;
    const std::ptrdiff_t toStride = dst.stride;
    const int rows = static_cast<int>(bottom - top);
    if (cols == 16) {
      for (int j = 0; j < rows; ++j, from += fromStride, to += toStride) CopyRow<16>(to, from);
    } else if (cols == 4) {
      for (int j = 0; j < rows; ++j, from += fromStride, to += toStride) CopyRow<4>(to, from);
    } else {
      const std::size_t rowBytes = static_cast<std::size_t>(cols) * sizeof(std::uint32_t);
      for (int j = 0; j < rows; ++j, from += fromStride, to += toStride) std::memcpy(to, from, rowBytes);
    }
    return;
  }
  auto copyRow = [&](long long j) {
    std::memmove(At(dst, x + left, y + j), At(src, sx + left, sy + j),
                 static_cast<std::size_t>(cols) * sizeof(std::uint32_t));
  };
  // Within one buffer, copy rows in the order that never reads a row already overwritten.
  if (to > from) {
    for (long long j = bottom - 1; j >= top; --j) copyRow(j);
  } else {
    for (long long j = top; j < bottom; ++j) copyRow(j);
  }
}

void DrawImage(const Surface& dst, int x, int y, const PixelImage& image) {
  CRect c = LogicalClip(dst);
  bool masked = image.transparent.size() == image.pixels.size();
  long long fromX = std::max<long long>(0, static_cast<long long>(c.left) - x);
  long long toX = std::min<long long>(image.width, static_cast<long long>(c.right) - x);
  long long fromY = std::max<long long>(0, static_cast<long long>(c.top) - y);
  long long toY = std::min<long long>(image.height, static_cast<long long>(c.bottom) - y);
  for (long long j = fromY; j < toY; ++j) {
    for (long long i = fromX; i < toX; ++i) {
      std::size_t at = static_cast<std::size_t>(j * image.width + i);
      if (!masked || !image.transparent[at]) *At(dst, x + i, y + j) = image.pixels[at];
    }
  }
}

void DrawLine(const Surface& s, int x0, int y0, int x1, int y1, int width, COLORREF color) {
  // Like GDI, coordinates are good for 27 bits; beyond that a line is not drawn at all, which
  // keeps every product in the step arithmetic inside 64 bits.
  constexpr int kLimit = 1 << 27;
  for (int v : {x0, y0, x1, y1}) {
    if (v < -kLimit || v > kLimit) return;
  }
  LinePixels line(x0, y0, x1, y1);
  if (line.empty()) return;
  Footprint pen(width);
  CRect c = LogicalClip(s);
  std::uint32_t pixel = ToPixel(color);

  // Logical rows the line's pixels occupy, and those its footprints reach.
  long long yFirst = line.y0();
  long long yLast = line.y0() + line.sy() * (line.rows() - 1);
  long long yMin = std::min(yFirst, yLast);
  long long yMax = std::max(yFirst, yLast);
  long long top = std::max<long long>(yMin + pen.lo, c.top);
  long long bottom = std::min<long long>(yMax + pen.hi, c.bottom - 1L);

  auto fill = [&](long long r, long long left, long long right) {
    long long from = std::max<long long>(left, c.left);
    long long to = std::min<long long>(right, c.right - 1L);
    if (from <= to) FillSpan(s, static_cast<int>(r), static_cast<int>(from), static_cast<int>(to), pixel);
  };

  // Axis lines, all that the game draws, need no look at the line's steps.
  if (y0 == y1) {
    // Horizontal: footprint row d lands on row y0 + d, stretched over the line's pixels.
    const long long xFrom = x1 > x0 ? x0 : static_cast<long long>(x1) + 1;
    const long long xTo = x1 > x0 ? static_cast<long long>(x1) - 1 : x0;
    for (long long r = top; r <= bottom; ++r) {
      int footLeft;
      int footRight;
      pen.row(static_cast<int>(r - y0), &footLeft, &footRight);
      fill(r, xFrom + footLeft, xTo + footRight);
    }
    return;
  }
  if (x0 == x1 && pen.w <= 3) {
    // Vertical with a square footprint (pens of 1 to 3 pixels): the stroke is a rectangle,
    // and the genome bars are two pixels wide, written without a call a row.
    const long long from = std::max<long long>(static_cast<long long>(x0) + pen.lo, c.left);
    const long long to = std::min<long long>(static_cast<long long>(x0) + pen.hi, c.right - 1L);
    if (from > to || top > bottom) return;
    const int n = static_cast<int>(to - from + 1);
    std::uint32_t* row = At(s, from, top);
    for (long long r = top; r <= bottom; ++r, row += s.stride) {
      for (int i = 0; i < n; ++i) row[i] = pixel;
    }
    return;
  }

  // Every row of the stroke is the union of the footprint rows stamped on it. The line's
  // pixels are 8-connected and every footprint row holds the footprint's middle column, so
  // neighbouring stamps touch and the union is one span: its outermost ends.
  auto unionRow = [&](long long r) {
    long long dFrom = std::max<long long>(pen.lo, r - yMax);
    long long dTo = std::min<long long>(pen.hi, r - yMin);
    long long spanLeft = 0;
    long long spanRight = -1;
    for (long long d = dFrom; d <= dTo; ++d) {
      long long left;
      long long right;
      line.rowSpan((r - d - line.y0()) * line.sy(), &left, &right);
      int footLeft;
      int footRight;
      pen.row(static_cast<int>(d), &footLeft, &footRight);
      if (d == dFrom || left + footLeft < spanLeft) spanLeft = left + footLeft;
      if (d == dFrom || right + footRight > spanRight) spanRight = right + footRight;
    }
    fill(r, spanLeft, spanRight);
  };

  if (x0 == x1) {
    // Vertical: once every footprint row reaches a row, the span is the footprint's width.
    long long innerTop = std::max(top, yMin + pen.hi);
    long long innerBottom = std::min(bottom, yMax + pen.lo);
    for (long long r = top; r <= bottom; ++r) {
      if (r == innerTop && innerTop <= innerBottom) {
        long long from = std::max<long long>(static_cast<long long>(x0) + pen.lo, c.left);
        long long to = std::min<long long>(static_cast<long long>(x0) + pen.hi, c.right - 1L);
        if (from <= to) {
          std::uint32_t* row = At(s, from, r);
          int n = static_cast<int>(to - from + 1);
          for (long long k = r; k <= innerBottom; ++k, row += s.stride) {
            FillPixels(row, n, pixel);
          }
        }
        r = innerBottom + 1;
        if (r > bottom) break;
      }
      unionRow(r);
    }
  } else {
    for (long long r = top; r <= bottom; ++r) unionRow(r);
  }
}

}  // namespace fw
