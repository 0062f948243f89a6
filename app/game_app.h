// CGameApp: the application object; it runs the main dialog modally and ends with it.
#pragma once

#include "framework/wnd.h"

class CGameApp : public CWinApp {
 public:
  CGameApp();
  ~CGameApp() override;
  BOOL InitInstance() override;

  DECLARE_MESSAGE_MAP()
};

extern CGameApp theApp;
