// Device contexts, pens and bitmaps: the drawing surface the game is written against.
// A window's device context is a view into its top-level window's framebuffer with the origin
// at the control's client corner, clipped to its client area; a memory DC draws into the
// bitmap selected into it. All raster operations are exact and our own (framework/draw/raster.h).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/draw/raster.h"
#include "framework/wintypes.h"

struct BITMAP {
  int bmType = 0;
  int bmWidth = 0;
  int bmHeight = 0;
  int bmWidthBytes = 0;
  int bmPlanes = 1;
  int bmBitsPixel = 32;
  void* bmBits = nullptr;
};

class CGdiObject {
 public:
  virtual ~CGdiObject();
  BOOL DeleteObject();
  // Fills a BITMAP for bitmaps; returns the number of bytes written, 0 for other objects.
  int GetObject(int nCount, void* lpObject) const;
  BOOL IsEmpty() const;

 protected:
  CGdiObject() = default;
  friend class CDC;
  virtual void release() {}
  virtual bool empty() const { return true; }
  int m_selections = 0;  // device contexts this object is selected into; such objects stay
};

class CPen : public CGdiObject {
 public:
  CPen() = default;
  CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
  ~CPen() override;
  BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);

  // Framework side: a pen exists once created and until deleted.
  bool created() const { return m_created; }
  int width() const { return m_width; }
  COLORREF color() const { return m_color; }

 protected:
  void release() override { m_created = false; }
  bool empty() const override { return !m_created; }

 private:
  bool m_created = false;
  int m_width = 1;
  COLORREF m_color = 0;
};

class CBitmap : public CGdiObject {
 public:
  CBitmap();
  ~CBitmap() override;
  // Loads bitmap resource nIDResource of the program (framework/resources.h).
  BOOL LoadBitmap(UINT nIDResource);
  // Framework side: the pixels, or nullptr when nothing is loaded.
  fw::PixelImage* image() const { return m_image.get(); }

 protected:
  void release() override { m_image.reset(); }
  bool empty() const override { return m_image == nullptr; }

 private:
  std::unique_ptr<fw::PixelImage> m_image;
};

class CDC {
 public:
  CDC();
  virtual ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  // A memory DC: draws into whatever bitmap is selected into it.
  BOOL CreateCompatibleDC(CDC* pDC);
  BOOL DeleteDC();

  CPen* SelectObject(CPen* pPen);
  CBitmap* SelectObject(CBitmap* pBitmap);

  COLORREF SetPixel(int x, int y, COLORREF crColor);
  COLORREF SetPixel(CPoint point, COLORREF crColor) { return SetPixel(point.x, point.y, crColor); }
  COLORREF GetPixel(int x, int y) const;
  // Whether any part of the rectangle lies inside the clip, i.e. drawing there can show.
  BOOL RectVisible(const CRect* lpRect) const;
  BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop);
  CPoint MoveTo(int x, int y);
  CPoint MoveTo(CPoint p) { return MoveTo(p.x, p.y); }
  BOOL LineTo(int x, int y);
  BOOL LineTo(CPoint p) { return LineTo(p.x, p.y); }
  BOOL DrawIcon(int x, int y, HICON hIcon);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
  HDC GetSafeHdc() { return this; }

  // Framework side: bind this DC to a raster target (window DCs are made by CWnd::GetDC),
  // noting in drawn, if given, the rectangle of the buffer each drawing reaches.
  void attach(const fw::Surface& surface, std::vector<CRect>* drawn = nullptr) {
    flushDrawn();
    m_surface = surface;
    m_attached = true;
    m_drawn = drawn;
  }
  const fw::Surface& surface() const { return m_surface; }
  // Adds to drawn what the DC still holds back (a present is about to read the list).
  void flushDrawn();

 private:
  void selectBitmapSurface();
  void noteDrawn(long long left, long long top, long long right, long long bottom);

  fw::Surface m_surface;
  std::vector<CRect>* m_drawn = nullptr;
  // The last drawing's rectangle, with those right before it that it overlaps: a sprite moved
  // is erased and drawn a pixel on, one area for the list rather than two.
  CRect m_pendingDrawn;
  bool m_hasPendingDrawn = false;
  bool m_attached = false;
  CPen m_stockPen;          // the context's own pen: black, one pixel
  CPen* m_pen = nullptr;    // the selected pen (m_stockPen when none was selected)
  int m_penWidth = 1;       // the selected pen as it was when selected
  COLORREF m_penColor = 0;
  CBitmap* m_bitmap = nullptr;  // memory DCs: the selected bitmap
  CBitmap m_defaultBitmap;      // memory DCs: stands for the 1 x 1 bitmap a fresh one holds
  std::uint32_t m_defaultPixel = 0;
  bool m_isMemory = false;
  CPoint m_pos;             // current position for LineTo
};

// The paint context of WM_PAINT: the whole window's client area, validated when it ends.
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(class CWnd* pWnd);
  ~CPaintDC() override;

 private:
  class CWnd* m_wnd;
  bool m_counted = false;  // counted among the contexts that are out
};
