// Eating: creature-major over all food slots, so the lowest-indexed creature gets a food that
// several touch, and one creature may eat several foods in a tick. It runs after the creatures
// were drawn, so the food eraser blanks a patch of the eater until the next pass redraws it.
#include "app/game_dlg.h"

namespace {

constexpr int kFoodEraser = 50;

}  // namespace

void CGameDlg::Eat() {
  CWnd* field = GetDlgItem(IDC_FIELD);
  CDC* pDC = field->GetDC();
  for (int i = 0; i < kCreatures; ++i) {
    for (int j = 0; j < kFoodSlots; ++j) {
      // Closed boxes: touching edges count. A freed slot at 1000 touches nobody.
      if (m_foodX[j] + 4.0 >= m_x[i] && m_x[i] + 16.0 >= m_foodX[j] &&
          m_foodY[j] + 4.0 >= m_y[i] && m_y[i] + 16.0 >= m_foodY[j]) {
        m_meals[i] += 1;
        m_fed[i] += 1;
        BlitSprite(pDC, kFoodEraser, static_cast<int>(m_foodX[j]), static_cast<int>(m_foodY[j]));
        if (m_foodKind[j] == 1) RandomizeGenome(i);
        // The kind stays: placing a food writes it anew.
        m_foodX[j] = kFreeSlotPos;
        m_foodY[j] = kFreeSlotPos;
      }
    }
  }
  field->ReleaseDC(pDC);
}
