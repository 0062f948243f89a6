// CScoreDlg: the best-of-20 list (template 181) and its file "seiseki.sco".
#pragma once

#include <string>

#include "framework/controls.h"
#include "framework/wnd.h"
#include "res/resource_ids.h"

class CScoreDlg : public CDialog {
 public:
  explicit CScoreDlg(CWnd* pParent = nullptr);
  ~CScoreDlg() override;
  enum { IDD = IDD_SCORE_DIALOG };

  CEdit m_nameEdit;
  CListBox m_scoreList;
  int m_score;
  BOOL m_allowEntry;

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnEnterScore();
  void OnClear();
  void LoadScores();
  void SaveScores();

  DECLARE_MESSAGE_MAP()

 private:
  // What the save in progress does to the board: the entry's CP932 record, or, when empty,
  // the clearing.
  std::string m_newRecord;
};
