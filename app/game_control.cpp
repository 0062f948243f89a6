// Start, Pause and Score, and the tick: every step of the game in its fixed order, then the
// count, which is the player's score.
#include "app/game_dlg.h"
#include "framework/ctime.h"
#include "sim/random.h"

void CGameDlg::OnStart() {
  KillTimer(kTickTimer);
  ClearDisplays();
  GetDlgItem(IDC_START)->EnableWindow(FALSE);
  GetDlgItem(IDC_PAUSE)->EnableWindow(TRUE);
  GetDlgItem(IDC_SCORE)->EnableWindow(TRUE);
  if (!m_paused) {
    // Seeded from the time of day alone: two games started at the same second are the same.
    CTime now = CTime::GetCurrentTime();
    sim::srand(static_cast<std::uint32_t>(now.GetHour() * 10000 + now.GetMinute() * 100 + now.GetSecond()));
    NewWorld();
  } else {
    m_paused = FALSE;
  }
  SetTimer(kTickTimer, kTickPeriodMs, nullptr);
}

void CGameDlg::OnTimer(UINT nIDEvent) {
  ChooseTargets();
  ComputeBearings();
  Steer();
  DrawField();  // moves every creature between erasing and redrawing it
  Eat();
  Divide();
  FindMates();
  Mate();
  DrawPanels();
  CountTick();  // may run the score dialog; the rest of the tick follows after it closes
  AgeCreatures();
  UpdateData(FALSE);
  CDialog::OnTimer(nIDEvent);
}

void CGameDlg::CountTick() {
  if (m_cleared) return;  // a cleared game no longer counts
  ++m_count;
  if (m_count == kCountCap + 1) m_count = kCountCap;
  m_countView = m_count;

  int best = 0;
  for (int i = 0; i < kCreatures; ++i)
    if (Fitness(i) == kMaxFitness) ++best;
  if (best == kCreatures) {
    KillTimer(kTickTimer);
    ShowScores(TRUE);
    // The world lives on after the clear; only the count stands still.
    SetTimer(kTickTimer, kTickPeriodMs, nullptr);
    m_cleared = TRUE;
    GetDlgItem(IDC_START)->EnableWindow(TRUE);
    GetDlgItem(IDC_PAUSE)->EnableWindow(FALSE);
    GetDlgItem(IDC_SCORE)->EnableWindow(FALSE);
  }
}

void CGameDlg::OnPause() {
  GetDlgItem(IDC_PAUSE)->EnableWindow(FALSE);
  GetDlgItem(IDC_START)->EnableWindow(TRUE);
  KillTimer(kTickTimer);
  m_paused = TRUE;
}

void CGameDlg::OnScore() {
  KillTimer(kTickTimer);
  ShowScores(FALSE);
  SetTimer(kTickTimer, kTickPeriodMs, nullptr);
}
