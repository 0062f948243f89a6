// Pens, bitmaps and device contexts over the raster of framework/raster.cpp. A memory DC is
// made and destroyed for every sprite blit, so making one, selecting into it and blitting
// from it allocate nothing: its default 1 x 1 bitmap is a pixel inside the DC itself.
#include "framework/gdi.h"

#include <algorithm>
#include <cstring>

#include "framework/draw/icon.h"
#include "framework/resources.h"

// ---- CGdiObject ---------------------------------------------------------------------------

CGdiObject::~CGdiObject() = default;

BOOL CGdiObject::DeleteObject() {
  // An object still selected into a device context is in use and stays, as in GDI.
  if (empty() || m_selections > 0) return FALSE;
  release();
  return TRUE;
}

int CGdiObject::GetObject(int nCount, void* lpObject) const {
  const auto* bitmap = dynamic_cast<const CBitmap*>(this);
  if (bitmap == nullptr || bitmap->image() == nullptr || lpObject == nullptr ||
      nCount < static_cast<int>(sizeof(BITMAP))) {
    return 0;
  }
  const fw::PixelImage& image = *bitmap->image();
  BITMAP bm;
  bm.bmWidth = image.width;
  bm.bmHeight = image.height;
  bm.bmWidthBytes = image.width * 4;
  bm.bmBits = const_cast<std::uint32_t*>(image.pixels.data());
  std::memcpy(lpObject, &bm, sizeof(BITMAP));
  return static_cast<int>(sizeof(BITMAP));
}

BOOL CGdiObject::IsEmpty() const { return empty() ? TRUE : FALSE; }

// ---- CPen ---------------------------------------------------------------------------------

CPen::~CPen() = default;

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
  // Only solid pens exist here; a second CreatePen on a live pen fails, as in GDI.
  if (m_created || nPenStyle != PS_SOLID) return FALSE;
  m_created = true;
  m_width = nWidth < 1 ? 1 : nWidth;  // width 0 is the one-pixel pen
  m_color = crColor;
  return TRUE;
}

// ---- CBitmap ------------------------------------------------------------------------------

CBitmap::CBitmap() = default;
CBitmap::~CBitmap() = default;

BOOL CBitmap::LoadBitmap(UINT nIDResource) {
  if (m_image != nullptr) return FALSE;
  const fw::BitmapResource* resource = fw::Resources().findBitmap(static_cast<int>(nIDResource));
  if (resource == nullptr) return FALSE;
  m_image = std::make_unique<fw::PixelImage>(resource->image);
  return TRUE;
}

// ---- CDC ----------------------------------------------------------------------------------

CDC::CDC() : m_stockPen(PS_SOLID, 1, RGB(0, 0, 0)), m_pen(&m_stockPen) {}

CDC::~CDC() {
  DeleteDC();
  if (m_pen != nullptr && m_pen != &m_stockPen) --m_pen->m_selections;
}

BOOL CDC::CreateCompatibleDC(CDC* /*pDC*/) {
  DeleteDC();
  m_isMemory = true;
  m_attached = true;
  m_bitmap = &m_defaultBitmap;
  selectBitmapSurface();
  return TRUE;
}

BOOL CDC::DeleteDC() {
  flushDrawn();
  if (!m_attached) return FALSE;
  if (m_bitmap != nullptr && m_bitmap != &m_defaultBitmap) --m_bitmap->m_selections;
  m_bitmap = nullptr;
  m_isMemory = false;
  m_attached = false;
  m_surface = fw::Surface();
  m_drawn = nullptr;
  return TRUE;
}

// The logical rectangle [left, right) x [top, bottom) as far as it lies in the clip.
void CDC::noteDrawn(long long left, long long top, long long right, long long bottom) {
  if (!m_drawn) return;
  const fw::Surface& s = m_surface;
  left = std::max<long long>(left + s.originX, s.clip.left);
  top = std::max<long long>(top + s.originY, s.clip.top);
  right = std::min<long long>(right + s.originX, s.clip.right);
  bottom = std::min<long long>(bottom + s.originY, s.clip.bottom);
  if (left >= right || top >= bottom) return;
  const CRect r(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom));
  if (m_hasPendingDrawn) {
    const CRect& p = m_pendingDrawn;
    const CRect joined(std::min(p.left, r.left), std::min(p.top, r.top), std::max(p.right, r.right),
                       std::max(p.bottom, r.bottom));
    const auto area = [](const CRect& a) { return static_cast<long long>(a.Width()) * a.Height(); };
    if (area(joined) <= area(p) + area(r)) {
      m_pendingDrawn = joined;
      return;
    }
    fw::NoteDrawn(m_drawn, p);
  }
  m_pendingDrawn = r;
  m_hasPendingDrawn = true;
}

void CDC::flushDrawn() {
  if (!m_hasPendingDrawn) return;
  m_hasPendingDrawn = false;
  fw::NoteDrawn(m_drawn, m_pendingDrawn);
}

void CDC::selectBitmapSurface() {
  // Field by field in place: a sprite blit selects twice, and a Surface copied whole from a
  // temporary costs more than the blit's own rows.
  std::uint32_t* pixels = &m_defaultPixel;
  int width = 1;
  int height = 1;
  if (m_bitmap != &m_defaultBitmap) {
    fw::PixelImage& image = *m_bitmap->image();
    pixels = image.pixels.data();
    width = image.width;
    height = image.height;
  }
  m_surface.pixels = pixels;
  m_surface.stride = width;
  m_surface.width = width;
  m_surface.height = height;
  m_surface.originX = 0;
  m_surface.originY = 0;
  m_surface.clip.left = 0;
  m_surface.clip.top = 0;
  m_surface.clip.right = width;
  m_surface.clip.bottom = height;
}

CPen* CDC::SelectObject(CPen* pPen) {
  if (pPen == nullptr || !pPen->created()) return nullptr;
  CPen* previous = m_pen;
  if (previous != &m_stockPen) --previous->m_selections;
  m_pen = pPen;
  if (pPen != &m_stockPen) ++pPen->m_selections;
  m_penWidth = pPen->width();
  m_penColor = pPen->color();
  return previous;
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
  // Bitmaps go into memory DCs only, and only ones that hold pixels (or the DC's own default).
  if (!m_isMemory || pBitmap == nullptr) return nullptr;
  if (pBitmap != &m_defaultBitmap && pBitmap->image() == nullptr) return nullptr;
  CBitmap* previous = m_bitmap;
  if (previous != &m_defaultBitmap) --previous->m_selections;
  m_bitmap = pBitmap;
  if (pBitmap != &m_defaultBitmap) ++pBitmap->m_selections;
  selectBitmapSurface();
  return previous;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF crColor) {
  const COLORREF was = m_drawn ? fw::GetPixel(m_surface, x, y) : fw::kInvalidColor;
  if (!fw::SetPixel(m_surface, x, y, crColor)) return fw::kInvalidColor;
  if (was != (crColor & 0x00FFFFFF)) noteDrawn(x, y, static_cast<long long>(x) + 1, static_cast<long long>(y) + 1);
  return crColor & 0x00FFFFFF;
}

COLORREF CDC::GetPixel(int x, int y) const { return fw::GetPixel(m_surface, x, y); }

BOOL CDC::RectVisible(const CRect* lpRect) const {
  if (lpRect == nullptr) return FALSE;
  // In buffer coordinates, in 64 bits so that no far-off rectangle wraps into view.
  const fw::Surface& s = m_surface;
  const long long left = static_cast<long long>(lpRect->left) + s.originX;
  const long long top = static_cast<long long>(lpRect->top) + s.originY;
  const long long right = static_cast<long long>(lpRect->right) + s.originX;
  const long long bottom = static_cast<long long>(lpRect->bottom) + s.originY;
  return left < s.clip.right && right > s.clip.left && top < s.clip.bottom && bottom > s.clip.top &&
                 left < right && top < bottom
             ? TRUE
             : FALSE;
}

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop) {
  if (pSrcDC == nullptr || dwRop != SRCCOPY) return FALSE;
  // A window's DC notes what it draws; a sprite drawn again where it stands (the food, each
  // tick) changes nothing and is left out, so that a present need not look there.
  if (m_drawn && !fw::BlitChanges(m_surface, x, y, nWidth, nHeight, pSrcDC->m_surface, xSrc, ySrc)) return TRUE;
  fw::Blit(m_surface, x, y, nWidth, nHeight, pSrcDC->m_surface, xSrc, ySrc);
  noteDrawn(x, y, static_cast<long long>(x) + nWidth, static_cast<long long>(y) + nHeight);
  return TRUE;
}

CPoint CDC::MoveTo(int x, int y) {
  CPoint previous = m_pos;
  m_pos = CPoint(x, y);
  return previous;
}

BOOL CDC::LineTo(int x, int y) {
  fw::DrawLine(m_surface, m_pos.x, m_pos.y, x, y, m_penWidth, m_penColor);
  // The pen's footprint reaches (width - 1) / 2 before each end and width / 2 after it.
  const long long w = std::min(std::max(m_penWidth, 1), 32767);
  noteDrawn(std::min(m_pos.x, x) - (w - 1) / 2, std::min(m_pos.y, y) - (w - 1) / 2,
            static_cast<long long>(std::max(m_pos.x, x)) + w / 2 + 1,
            static_cast<long long>(std::max(m_pos.y, y)) + w / 2 + 1);
  m_pos = CPoint(x, y);
  return TRUE;
}

BOOL CDC::DrawIcon(int x, int y, HICON hIcon) {
  if (hIcon == nullptr || hIcon->resource == nullptr || hIcon->resource->images.empty()) return FALSE;
  const fw::PixelImage* image = &hIcon->resource->images.front();
  for (const fw::PixelImage& candidate : hIcon->resource->images) {
    if (candidate.width == 32 && candidate.height == 32) {
      image = &candidate;
      break;
    }
  }
  fw::DrawImage(m_surface, x, y, *image);
  noteDrawn(x, y, static_cast<long long>(x) + image->width, static_cast<long long>(y) + image->height);
  return TRUE;
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
  fw::FillRect(m_surface, CRect(x, y, x + cx, y + cy), clr);
  noteDrawn(x, y, static_cast<long long>(x) + cx, static_cast<long long>(y) + cy);
}
