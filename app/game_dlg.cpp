// The shell of the main dialog: construction, data exchange, initialisation, the system
// menu with its About item, the minimised icon and the exit button.
#include "app/game_dlg.h"

#include "app/about_dlg.h"
#include "sim/random.h"

BEGIN_MESSAGE_MAP(CGameDlg, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(IDC_START, OnStart)
ON_WM_TIMER()
ON_BN_CLICKED(IDC_PAUSE, OnPause)
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_BN_CLICKED(IDC_SCORE, OnScore)
END_MESSAGE_MAP()

CGameDlg::CGameDlg(CWnd* pParent) : CDialog(IDD, pParent) {
  m_random = sim::ThreadState();
  m_clickX = 0;
  m_clickY = 0;
  m_countView = 0;
  m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
  InitWorld();
  LoadSprites();
  CreatePanelPens();
  ForgetPanels();
  m_paused = FALSE;
}

CGameDlg::~CGameDlg() = default;

void CGameDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_CLICK_X, m_clickX);
  DDX_Text(pDX, IDC_CLICK_Y, m_clickY);
  DDX_Text(pDX, IDC_COUNT, m_countView);
}

BOOL CGameDlg::OnInitDialog() {
  CDialog::OnInitDialog();

  CMenu* pSysMenu = GetSystemMenu(FALSE);
  CString strAboutMenu;
  strAboutMenu.LoadString(IDS_ABOUTBOX);
  if (!strAboutMenu.IsEmpty()) {
    pSysMenu->AppendMenu(MF_SEPARATOR);
    pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
  }

  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);

  GetDlgItem(IDC_SCORE)->EnableWindow(FALSE);
  return TRUE;
}

void CGameDlg::OnSysCommand(UINT nID, LPARAM lParam) {
  // Only the bits above the system's own low four are compared: 16..31 all mean About.
  if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg dlgAbout;
    dlgAbout.DoModal();
  } else {
    CDialog::OnSysCommand(nID, lParam);
  }
}

void CGameDlg::OnPaint() {
  if (IsIconic()) {
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    int cxIcon = GetSystemMetrics(SM_CXICON);
    int cyIcon = GetSystemMetrics(SM_CYICON);
    CRect rect;
    GetClientRect(&rect);
    int x = (rect.Width() - cxIcon + 1) / 2;
    int y = (rect.Height() - cyIcon + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
  } else {
    CDialog::OnPaint();
  }
}

HCURSOR CGameDlg::OnQueryDragIcon() { return m_hIcon; }

void CGameDlg::OnOK() {
  KillTimer(kTickTimer);
  CDialog::OnOK();
}

void CGameDlg::InitWorld() {
  // Nothing is drawn or counted before the first Start, whose NewWorld sets the world; these
  // values only give the click handlers free slots to search.
  for (int c = 0; c < kCreatures; ++c) {
    for (int g = 0; g < kGenes; ++g) m_genes[c][g] = 1.0 / kGenes;
    m_dir[c] = 0;
    m_bearing[c] = 0;
    m_x[c] = 0.0;
    m_y[c] = 0.0;
    m_target[c] = 0;
    m_meals[c] = 0;
    m_fed[c] = 1;
    m_frailty[c] = 1.0;
    m_cooldown[c] = kMateCooldown;
  }
  m_mateA = -1;
  m_mateB = -1;
  for (int s = 0; s < kFoodSlots; ++s) {
    m_foodX[s] = kFreeSlotPos;
    m_foodY[s] = kFreeSlotPos;
    m_foodKind[s] = 0;
  }
  m_count = 0;
  m_cleared = FALSE;
}
