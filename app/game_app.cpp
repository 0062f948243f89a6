// The application object: switches on the 3D look, runs the main dialog modally as the main
// window and ends the program when it closes.
#include "app/game_app.h"

#include "app/game_dlg.h"
#include "framework/application.h"
#include "res/game_resources.h"

BEGIN_MESSAGE_MAP(CGameApp, CWinApp)
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

CGameApp::CGameApp() {
  InstallGameResources();
  fw::SetNoDisplayHint("Without a display, the headless lab plays the game: poterin-lab run SCRIPT");
}

CGameApp::~CGameApp() = default;

CGameApp theApp;

BOOL CGameApp::InitInstance() {
  Enable3dControls();
  CGameDlg dlg;
  m_pMainWnd = &dlg;
  // IDOK ("終了", Enter) and IDCANCEL (Esc, close box) end the program alike.
  dlg.DoModal();
  m_pMainWnd = nullptr;
  // FALSE: the program ends here instead of entering a message loop of its own.
  return FALSE;
}
