// CGameDlg::ShowScores: runs the score dialog until it is closed with IDCANCEL. Enter in the
// list or an edit ends it with IDOK, and the same object runs again, so the count and the
// entry permission carry over while the window, the list and the name edit start afresh.
#include "app/game_dlg.h"
#include "scores/score_dlg.h"

void CGameDlg::ShowScores(BOOL allowEntry) {
  CScoreDlg dlg;
  // m_count already includes the tick in progress.
  dlg.m_score = m_count - 1;
  dlg.m_allowEntry = allowEntry;
  while (dlg.DoModal() == IDOK) {
  }
}
