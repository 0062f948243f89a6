// Food by mouse: a left click drops plain food on the field, a right click scramble food
// anywhere the dialog receives it. Nothing is drawn here; the next tick shows the food.
#include "app/game_dlg.h"

namespace {

// Field pixels are dialog client pixels less this: the field's drawing area begins there.
constexpr int kFieldOffset = 20;

}  // namespace

static void PlaceFood(CGameDlg& dlg, int x, int y, int kind) {
  for (int s = 0; s < kFoodSlots; ++s) {
    if (dlg.m_foodX[s] > kFreeSlotTest) {
      dlg.m_foodX[s] = x - kFieldOffset;
      dlg.m_foodY[s] = y - kFieldOffset;
      dlg.m_foodKind[s] = kind;
      return;
    }
  }
}

// The position used is the cursor's when the message is handled, not the one it carries.
static CPoint CursorInClient(const CWnd& wnd) {
  CPoint p;
  GetCursorPos(&p);
  wnd.ScreenToClient(&p);
  return p;
}

void CGameDlg::OnLButtonDown(UINT nFlags, CPoint point) {
  CPoint p = CursorInClient(*this);
  m_clickX = p.x;
  m_clickY = p.y;
  // The field accepts y only below 315, not 320: the game has always cut its last rows.
  if (p.x > 20 && p.x < 320 && p.y > 20 && p.y < 315) PlaceFood(*this, p.x, p.y, 0);
  CDialog::OnLButtonDown(nFlags, point);
}

void CGameDlg::OnRButtonDown(UINT nFlags, CPoint point) {
  CPoint p = CursorInClient(*this);
  m_clickX = p.x;
  m_clickY = p.y;
  PlaceFood(*this, p.x, p.y, 1);
  CDialog::OnRButtonDown(nFlags, point);
}
