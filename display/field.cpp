// The field pass of the tick: all food first, then creature by creature erase, move, draw.
// The pass is also where each creature moves, so that its old square is known when it is
// erased; positions are drawn at their integer part, truncated toward zero.
#include "app/game_dlg.h"
#include "display/sprite_slots.h"

void CGameDlg::DrawField() {
  CWnd* pField = GetDlgItem(IDC_FIELD);
  CDC* pDC = pField->GetDC();

  // Free slots are drawn too: they sit at (1000, 1000), where the field's clip swallows them.
  for (int j = 0; j < kFoodSlots; ++j) {
    const int slot = m_foodKind[j] == 0 ? kPlainFoodSlot : kScrambleFoodSlot;
    BlitSprite(pDC, slot, static_cast<int>(m_foodX[j]), static_cast<int>(m_foodY[j]));
  }

  for (int i = 0; i < kCreatures; ++i) {
    BlitSprite(pDC, kCreatureEraserSlot, static_cast<int>(m_x[i]), static_cast<int>(m_y[i]));
    MoveCreature(i);
    const int f = Fitness(i);
    // The image shows the heading chosen by steering, even when this step was a wander.
    const int slot = SpriteSetBase(f) + (m_dir[i] + 1) % kFacings;
    BlitSprite(pDC, slot, static_cast<int>(m_x[i]), static_cast<int>(m_y[i]));
  }

  pField->ReleaseDC(pDC);
}
