// The score dialog as the score tests drive it: made and shown without a modal loop, as
// ShowScores sets it up, and a name typed into it as a player does.
#pragma once

#include <string>

#include "framework/headless/headless.h"
#include "scores/score_dlg.h"

namespace scoretest {

// False when the dialog could not be made.
inline bool OpenScoreDialog(CScoreDlg& dlg, int score, BOOL allowEntry) {
  dlg.m_score = score;
  dlg.m_allowEntry = allowEntry;
  if (!dlg.Create(IDD_SCORE_DIALOG)) return false;
  dlg.ShowWindow(SW_SHOW);
  fw::headless::Pump();
  return true;
}

// A click into the name edit, then the name typed.
inline void TypeName(CScoreDlg& dlg, const std::string& name) {
  fw::headless::Click(&dlg.m_nameEdit, 4, 4);
  fw::headless::Type(name);
}

}  // namespace scoretest
