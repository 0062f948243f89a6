// The sprite store and the drawing primitives every display step shares. A blit is opaque
// and takes its size from the loaded bitmap, so no drawing code knows a sprite's size.
#include "app/game_dlg.h"
#include "display/sprite_slots.h"

namespace {
constexpr int kFieldPixels = 300;  // the field's drawing area, square
constexpr int kPanelWidth = 157;   // the part of a genome panel that the bars can reach
constexpr int kPanelHeight = 32;
constexpr COLORREF kWhite = RGB(255, 255, 255);
}  // namespace

void CGameDlg::LoadSprites() {
  for (int slot = 0; slot < kSprites; ++slot) {
    m_sprites[slot].LoadBitmap(SpriteResourceId(slot));
  }
  for (int slot = 0; slot < kSprites; ++slot) {
    BITMAP bm;
    m_sprites[slot].GetObject(sizeof(bm), &bm);
    m_spriteSize[slot] = CSize(bm.bmWidth, bm.bmHeight);
  }
}

// A fresh memory DC per blit: nothing is cached, so nothing can go stale between calls.
void CGameDlg::BlitSprite(CDC* pDC, int slot, int x, int y) {
  // Wholly outside the clip, as free food slots at (1000, 1000) are, it would copy nothing.
  const CRect where(x, y, x + m_spriteSize[slot].cx, y + m_spriteSize[slot].cy);
  if (!pDC->RectVisible(&where)) return;
  CDC memDC;
  memDC.CreateCompatibleDC(pDC);
  CBitmap* pOld = memDC.SelectObject(&m_sprites[slot]);
  pDC->BitBlt(x, y, m_spriteSize[slot].cx, m_spriteSize[slot].cy, &memDC, 0, 0, SRCCOPY);
  memDC.SelectObject(pOld);
}

// Colour sets by fitness: yellow up to 3, then maroon, red, bright green, cyan, blue.
int CGameDlg::SpriteSetBase(int fitness) {
  switch (fitness) {
    case 4: return 40;
    case 5: return 32;
    case 6: return 8;
    case 7: return 16;
    case 8: return 24;
    default: return 0;
  }
}

void CGameDlg::ClearDisplays() {
  ForgetPanels();
  CWnd* pField = GetDlgItem(IDC_FIELD);
  CDC* pDC = pField->GetDC();
  for (int y = 0; y < kFieldPixels; ++y) {
    for (int x = 0; x < kFieldPixels; ++x) pDC->SetPixel(x, y, kWhite);
  }
  pField->ReleaseDC(pDC);

  for (int i = 0; i < kCreatures; ++i) {
    CWnd* pPanel = GetDlgItem(IDC_PANEL0 + i);
    CDC* pPanelDC = pPanel->GetDC();
    for (int y = 0; y < kPanelHeight; ++y) {
      for (int x = 0; x < kPanelWidth; ++x) pPanelDC->SetPixel(x, y, kWhite);
    }
    pPanel->ReleaseDC(pPanelDC);
  }
}
