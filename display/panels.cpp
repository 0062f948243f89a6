// The genome panels and fitness lamps beside the field, brought up to date every tick after
// mating. A panel shows the 24 genes as bars 5 pixels apart, one pen colour per bearing; a
// bar rises one pixel per 0.01 from the bottom line y = 32 and stops at y = 4.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "app/game_dlg.h"
#include "display/sprite_slots.h"

namespace {

constexpr COLORREF kGroupColour[kBearings] = {
    0x640000,  // bearing 0: dark blue
    0x00FF00,  // bearing 1: bright green
    0x006400,  // bearing 2: dark green
    0xFFFF00,  // bearing 3: cyan
    0xFF00FF,  // bearing 4: magenta
    0x000064,  // bearing 5: dark red
    0xFF0000,  // bearing 6: blue
    0x0000FF,  // bearing 7: red
};
constexpr int kChoices = 3;
constexpr int kBarBottom = 32;
constexpr int kBarHighest = 4;

// 32 - trunc(gene x 100), no higher than 4. Worked in doubles so that an outsized gene
// clamps like any other instead of overflowing the conversion.
int BarTop(double gene) {
  const double top = kBarBottom - std::trunc(gene * 100.0);
  return top < kBarHighest ? kBarHighest : static_cast<int>(top);
}

// The same 24 genes bit for bit, as memcmp would say, word by word: Emscripten's memcmp goes
// a byte at a time, and the lab under node asks this of ten panels every tick.
bool SameGenes(const double (&a)[kGenes], const double (&b)[kGenes]) {
  for (int k = 0; k < kGenes; ++k) {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, &a[k], sizeof x);
    std::memcpy(&y, &b[k], sizeof y);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

void CGameDlg::CreatePanelPens() {
  m_wipePen.CreatePen(PS_SOLID, 30, RGB(255, 255, 255));
  for (int g = 0; g < kBearings; ++g) m_barPens[g].CreatePen(PS_SOLID, 2, kGroupColour[g]);
}

void CGameDlg::ForgetPanels() {
  for (int i = 0; i < kCreatures; ++i) {
    m_panelSerial[i] = 0;
    m_lampSerial[i] = 0;
  }
}

// A panel or lamp is drawn again only when it would come out different: its genes or its
// sprite changed, or something else may have drawn over it since (fw::DrawSerial moved).
// Drawing the same again would write the same pixels, since it covers what it covers with
// colours that depend on the genes alone.
void CGameDlg::DrawPanels() {
  for (int i = 0; i < kCreatures; ++i) {
    CWnd* pPanel = GetDlgItem(IDC_PANEL0 + i);
    if (m_panelSerial[i] != 0 && m_panelSerial[i] == fw::DrawSerial(pPanel) &&
        SameGenes(m_panelGenes[i], m_genes[i])) {
      continue;
    }
    CDC* pDC = pPanel->GetDC();
    DrawGenomePanel(pDC, i);
    pPanel->ReleaseDC(pDC);
    std::memcpy(m_panelGenes[i], m_genes[i], sizeof m_genes[i]);
    m_panelSerial[i] = fw::DrawSerial(pPanel);
  }
  for (int i = 0; i < kCreatures; ++i) {
    CWnd* pLamp = GetDlgItem(IDC_LAMP0 + i);
    const int f = Fitness(i);
    const int slot = SpriteSetBase(f) + kFacingUp;
    if (m_lampSerial[i] != 0 && m_lampSerial[i] == fw::DrawSerial(pLamp) && m_lampSlot[i] == slot) continue;
    CDC* pDC = pLamp->GetDC();
    BlitSprite(pDC, slot, 0, 0);
    pLamp->ReleaseDC(pDC);
    m_lampSlot[i] = slot;
    m_lampSerial[i] = fw::DrawSerial(pLamp);
  }
}

void CGameDlg::DrawGenomePanel(CDC* pDC, int i) {
  // One wide white stroke wipes the old bars.
  CPen* pOwnPen = pDC->SelectObject(&m_wipePen);
  pDC->MoveTo(15, 15);
  pDC->LineTo(130, 15);

  for (int g = 0; g < kBearings; ++g) {
    pDC->SelectObject(&m_barPens[g]);
    for (int k = kChoices * g; k < kChoices * g + kChoices; ++k) {
      const int x = 20 + 5 * k;
      pDC->MoveTo(x, BarTop(m_genes[i][k]));
      pDC->LineTo(x, kBarBottom);
    }
  }
  pDC->SelectObject(pOwnPen);
}
