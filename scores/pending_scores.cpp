// Placeholder bodies so that the game links while scores/ is being written. Delete with the real code.
#include "app/game_dlg.h"
#include "scores/score_dlg.h"
void CGameDlg::ShowScores(BOOL) {}
CScoreDlg::CScoreDlg(CWnd* pParent) : CDialog(IDD, pParent), m_score(0), m_allowEntry(FALSE) {}
CScoreDlg::~CScoreDlg() = default;
void CScoreDlg::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }
BOOL CScoreDlg::OnInitDialog() { return CDialog::OnInitDialog(); }
void CScoreDlg::OnEnterScore() {}
void CScoreDlg::OnClear() {}
void CScoreDlg::LoadScores() {}
void CScoreDlg::SaveScores() {}
BEGIN_MESSAGE_MAP(CScoreDlg, CDialog)
END_MESSAGE_MAP()
