// CScoreDlg: the best-of-20 list on template 181 and its file "seiseki.sco". The file is
// opened and closed inside one handler; a failure other than a missing file escapes as a
// CFileException, which the framework reports while the dialog stays open. Saving creates the
// file when there is none and replaces the board whole, so the file is never left half new.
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
  const CString entry(scores::MakeEntry(m_score, name.str()));
  // With a full list the last entry, the highest count, makes room; with fewer than 20
  // there is no item 19 and nothing goes.
  m_scoreList.DeleteString(scores::kRecords - 1);
  m_scoreList.AddString(entry);
  SaveScores();
  // Show what the file now holds, characters that CP932 could not keep included.
  for (int i = 0; i < scores::kRecords; ++i) m_scoreList.DeleteString(0);
  LoadScores();
  GetDlgItem(IDC_ENTER)->EnableWindow(FALSE);
}

void CScoreDlg::OnClear() {
  for (int i = 0; i < scores::kRecords; ++i) m_scoreList.DeleteString(0);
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
  std::vector<std::string> texts;
  const int count = m_scoreList.GetCount();
  for (int i = 0; i < count && i < scores::kRecords; ++i) {
    CString text;
    m_scoreList.GetText(i, text);
    texts.push_back(text.str());
  }
  std::vector<unsigned char> bytes = scores::BuildScoreFile(texts);
  // The board is the first 640 bytes; whatever follows it in the file stays as it is.
  CFile old;
  if (OpenScoreFile(old)) {
    std::vector<unsigned char> content;
    unsigned char chunk[4096];
    while (const UINT got = old.Read(chunk, sizeof chunk)) {
      content.insert(content.end(), chunk, chunk + got);
    }
    old.Close();
    if (content.size() > bytes.size()) {
      bytes.insert(bytes.end(), content.begin() + scores::kFileBytes, content.end());
    }
  }
  // All or nothing: a failed write or a crash leaves the old board whole, never a torn one.
  fw::ReplaceFile(kScoreFile, bytes.data(), static_cast<UINT>(bytes.size()));
}
