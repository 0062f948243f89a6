// CScoreDlg: the best-of-20 list on template 181 and its file "seiseki.sco". The file is
// opened and closed inside one handler; a failure other than a missing file escapes as a
// CFileException, which the framework reports while the dialog stays open. Saving creates the
// file when there is none and replaces the board whole, so the file is never left half new.
// The list shows UTF-8; the file keeps every record's bytes as they were read.
#include "scores/score_dlg.h"

#include "framework/file.h"
#include "scores/score_file.h"

namespace {

const char kScoreFile[] = "seiseki.sco";

// Opens the score file for reading; FALSE when there is none yet, which is an empty board.
// Every other failure throws.
BOOL OpenScoreFile(CFile& file) {
  try {
    file.Open(kScoreFile, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary, true);
  } catch (const CFileException& e) {
    if (e.m_cause == CFileException::fileNotFound) return FALSE;
    throw;
  }
  return TRUE;
}

}  // namespace

CScoreDlg::CScoreDlg(CWnd* pParent) : CDialog(IDD, pParent), m_score(0), m_allowEntry(FALSE) {}

CScoreDlg::~CScoreDlg() = default;

void CScoreDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_NAME, m_nameEdit);
  DDX_Control(pDX, IDC_SCORE_LIST, m_scoreList);
  DDX_Text(pDX, IDC_SCORE_VIEW, m_score);
}

BEGIN_MESSAGE_MAP(CScoreDlg, CDialog)
  ON_BN_CLICKED(IDC_ENTER, OnEnterScore)
  ON_BN_CLICKED(IDC_CLEAR, OnClear)
END_MESSAGE_MAP()

BOOL CScoreDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  GetDlgItem(IDC_ENTER)->EnableWindow(m_allowEntry);
  LoadScores();
  // TRUE: the focus goes to the first control in tab order, "閉じる".
  return TRUE;
}

void CScoreDlg::OnEnterScore() {
  CString name;
  m_nameEdit.GetWindowText(name);
  m_newRecord = scores::MakeEntry(m_score, name.str());
  // With a full list the last entry, the highest count, makes room; with fewer than 20
  // there is no item 19 and nothing goes.
  m_scoreList.DeleteString(scores::kRecords - 1);
  m_scoreList.AddString(scores::FromCp932(m_newRecord).c_str());
  SaveScores();
  // Show what the file now holds, entries another game saved meanwhile included.
  for (int i = 0; i < scores::kRecords; ++i) m_scoreList.DeleteString(0);
  LoadScores();
  GetDlgItem(IDC_ENTER)->EnableWindow(FALSE);
}

void CScoreDlg::OnClear() {
  for (int i = 0; i < scores::kRecords; ++i) m_scoreList.DeleteString(0);
  m_newRecord.clear();
  SaveScores();
}

void CScoreDlg::LoadScores() {
  CFile file;
  if (!OpenScoreFile(file)) return;
  unsigned char image[scores::kFileBytes];
  const UINT got = file.Read(image, sizeof image);
  file.Close();
  for (const std::string& text : scores::ParseScoreFile(image, got)) {
    m_scoreList.AddString(text.c_str());
  }
}

void CScoreDlg::SaveScores() {
  // The change goes to the board as the file holds it now, not as this dialog last read it:
  // another game may have saved since. Every other record is written back as the bytes it
  // was read as, so that a name is never changed by a round trip through the list's text.
  // The board is the first 640 bytes; whatever follows it in the file stays as it is.
  fw::UpdateFile(kScoreFile, scores::kFileBytes, [this](const std::vector<unsigned char>& board) {
    if (m_newRecord.empty()) return scores::BuildBoard({});
    return scores::BuildBoard(scores::EnterRecord(scores::ReadRecords(board.data(), board.size()), m_newRecord));
  });
}
